// Showing a mask with its opening effect and running it: the scan that displays the bound values,
// navigation along the field links, editing, choosing a selection field, moving the window.
#pragma once

#include <cstdint>
#include <string>

namespace masks {

struct Feld;

struct RunState {
    bool edit_pending = false;
    bool scanning = false;
    std::int16_t scan_count = 0;
    Feld* start_field = nullptr;
    // Results, read by the shell after run_mask.
    std::int16_t exit_field_number = 0;
    bool ended_by_selection = false;
};

extern RunState run_state;

void show_mask(const std::string& name);
void run_mask(const std::string& name);
void highlight_field();
void unhighlight_field();
// Screen position of the current field.
int current_field_column();
int current_field_row();

}  // namespace masks
