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
};

extern RunState run_state;

// How a run ended: the field it ended on, and whether choosing a selection field ended it (not
// Esc). A run with no mask loaded, or of a mask without fields, reports field 0 and no selection.
struct RunResult {
    std::int16_t exit_field_number = 0;
    bool ended_by_selection = false;
};

void show_mask(const std::string& name);
RunResult run_mask(const std::string& name);
void highlight_field();
void unhighlight_field();
// Screen position of the current field.
int current_field_column();
int current_field_row();

}  // namespace masks
