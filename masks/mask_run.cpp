// show_mask, run_mask and the window move.
#include "masks/mask_run.h"

#include "input/taste.h"
#include "masks/fields.h"
#include "masks/registry.h"
#include "masks/screen.h"
#include "platform/sound.h"

namespace masks {

// Runs a mask as a small state machine. run_mask saves the screen, has show_mask draw the window
// and repeats run_step until Esc or a chosen selection field ends the run. The steps first scan
// the fields to display them, then take turns between waiting for a key and editing, with
// run_state carrying the phase from one step to the next. The current field lives in
// mask_registry, and the key that ends one step decides where the next one moves.
RunState run_state;

namespace {

Maske& current_mask() {
    return *mask_registry.current_mask;
}

bool is_editable(int kind) {
    const FieldKindEntry* entry = find_field_kind(kind);
    return entry && entry->edited;
}
// The scan at the start of a run visits every field of a known kind but the selection fields.
bool is_scanned(int kind) {
    const FieldKindEntry* entry = find_field_kind(kind);
    return entry && entry->kind != FieldKind::selection;
}
// Tab follows no link but belongs here: it keeps run_step waiting when it also ended a window
// move. Enter is left out because it first edits or chooses; its link is followed at the start of
// a later navigation step.
bool is_move_key(int code) {
    return code == input::code::tab || code == input::code::up || code == input::code::left ||
           code == input::code::right || code == input::code::down;
}

void set_field_attribute(std::uint8_t attribute) {
    const Feld* field = mask_registry.current_field;
    if (!field) return;
    int column = current_field_column(), row = current_field_row();
    for (int i = 0; i < field->width; ++i) {
        platform::Cell cell = platform::read_cell(column + i, row);
        cell.attribute = attribute;
        platform::write_cell(column + i, row, cell);
    }
}

// Works on the registry's own pointer. The links must not be null, because run_step reads the new
// field straight away; other codes, such as the 0 left by the scan, do not move.
void move_along(int code) {
    Feld*& field = mask_registry.current_field;
    switch (code) {
        case input::code::up:
            field = field->link_up;
            break;
        case input::code::down:
            field = field->link_down;
            break;
        case input::code::right:
            field = field->link_right;
            break;
        case input::code::left:
            field = field->link_left;
            break;
        case input::code::enter:
            field = field->link_enter;
            break;
        default:
            break;
    }
}

// Tab: the arrow keys move the window over the screen saved beneath it until another key comes.
void move_window() {
    if (screen_state.screen_stack.empty()) return;
    const ScreenSave& below = screen_state.screen_stack.back();
    // Screen positions count from 1, the saved cells from 0: with 80 columns, column 5 of row 2 is
    // cell 84.
    auto saved = [&](int column, int row) {
        return below
            .cells[static_cast<std::size_t>((row - 1) * platform::screen_columns + column - 1)];
    };
    Maske& m = current_mask();
    // The marker written next is copied along with the window, so the true corner is kept here and
    // put back at the new position at the end.
    platform::Cell corner = platform::read_cell(m.column + 1, m.row + 1);
    platform::write_cell(m.column + 1, m.row + 1, platform::Cell{0x17, 0x84});
    for (;;) {
        wait_taste_at(current_field_column(), current_field_row());
        int code = input::last_taste().code;
        int left = m.column + 1, top = m.row + 1, right = m.column + m.width,
            bottom = m.row + m.height;
        if (code == input::code::left && m.column > 0) {
            // The shift works in place from the leading edge, so each cell is read before it is
            // overwritten. With offset 10 and width 20, columns 10 to 29 take 11 to 30, and column
            // 30 comes back from the saved screen.
            for (int row = top; row <= bottom; ++row) {
                for (int column = left - 1; column < right; ++column) {
                    platform::write_cell(column, row, platform::read_cell(column + 1, row));
                }
                platform::write_cell(right, row, saved(right, row));
            }
            --m.column;
        } else if (code == input::code::right && m.column + m.width < platform::screen_columns) {
            for (int row = top; row <= bottom; ++row) {
                for (int column = right + 1; column > left; --column) {
                    platform::write_cell(column, row, platform::read_cell(column - 1, row));
                }
                platform::write_cell(left, row, saved(left, row));
            }
            ++m.column;
        } else if (code == input::code::up && m.row > 0) {
            for (int row = top - 1; row < bottom; ++row) {
                for (int column = left; column <= right; ++column) {
                    platform::write_cell(column, row, platform::read_cell(column, row + 1));
                }
            }
            for (int column = left; column <= right; ++column)
                platform::write_cell(column, bottom, saved(column, bottom));
            --m.row;
        } else if (code == input::code::down && m.row + m.height < platform::screen_rows) {
            for (int row = bottom + 1; row > top; --row) {
                for (int column = left; column <= right; ++column) {
                    platform::write_cell(column, row, platform::read_cell(column, row - 1));
                }
            }
            for (int column = left; column <= right; ++column)
                platform::write_cell(column, top, saved(column, top));
            ++m.row;
        } else if (!(code == input::code::left || code == input::code::right ||
                     code == input::code::up || code == input::code::down)) {
            // An arrow at the screen edge is ignored. The key that ends the move stays the last
            // Taste for run_step to act on, so Esc here ends the run too.
            break;
        }
    }
    platform::write_cell(m.column + 1, m.row + 1, corner);
}

// One step of a run, leaving its field and way of ending in result; true when it ended by Esc.
bool run_step(RunResult& result) {
    RunState& s = run_state;
    Maske& m = current_mask();
    bool by_esc = false;
    bool chose = false;
    if (s.edit_pending) {
        s.edit_pending = false;
        // A field found by the scan is only displayed; scan_count stays, so the next step goes on
        // from here.
        if (s.scanning) {
            display_field();
        } else {
            edit_field();
            by_esc = input::last_taste().code == input::code::esc;
        }
    } else if (s.scanning) {
        // The count ends the scan, not a null pointer, so next must lead round in a ring. With
        // fields A, B, C and start A it visits B, C, A; the fourth count ends it and A becomes
        // current again.
        do {
            ++s.scan_count;
            mask_registry.current_field = mask_registry.current_field->next;
        } while (s.scan_count <= m.field_count && !is_scanned(mask_registry.current_field->kind));
        if (s.scan_count <= m.field_count) {
            if (mask_registry.current_field->kind > 0) s.edit_pending = true;
        } else {
            s.scanning = false;
            mask_registry.current_field = s.start_field;
        }
        // Without this, move_along would act on a key from before the run and leave the start
        // field.
        input::last_taste().code = 0;
    } else {
        int code = 0;
        do {
            move_along(input::last_taste().code);
            bool selection = field_kind(mask_registry.current_field->kind) == FieldKind::selection;
            if (selection) {
                highlight_field();
                set_cursor_shape(Cursor::hidden);
            }
            wait_taste_at(current_field_column(), current_field_row());
            if (input::last_taste().code == input::code::tab) move_window();
            if (selection) {
                // Must come before the next turn changes the current field; after a window move it
                // already works at the new offsets.
                unhighlight_field();
                set_cursor_shape(Cursor::underline);
            }
            code = input::last_taste().code;
        } while (is_move_key(code));
        m.current_field = mask_registry.current_field;
        int kind = mask_registry.current_field->kind;
        if (code == input::code::esc) {
            by_esc = true;
        } else if ((code == 0 || code == input::code::enter || code == input::code::insert ||
                    code == input::code::del) &&
                   is_editable(kind)) {
            s.edit_pending = true;
        } else {
            // A field neither editable nor a selection ends the step but not the run; after Enter
            // the next step follows its link.
            chose = field_kind(kind) == FieldKind::selection;
        }
    }
    result.exit_field_number = mask_registry.current_field->number;
    result.ended_by_selection = !by_esc && chose;
    return by_esc;
}

}  // namespace

// Mask offsets count from 0 and field positions from 1: offset 10 and field column 1 give screen
// column 11. Without a field this is the window's first column.
int current_field_column() {
    const Feld* field = mask_registry.current_field;
    return mask_registry.current_mask->column + (field ? field->column : 1);
}

int current_field_row() {
    const Feld* field = mask_registry.current_field;
    return mask_registry.current_mask->row + (field ? field->row : 1);
}

void highlight_field() {
    set_field_attribute(0x70);
}

void unhighlight_field() {
    const Feld* field = mask_registry.current_field;
    if (field)
        set_field_attribute(static_cast<std::uint8_t>(field->background * 16 + field->foreground));
}

void show_mask(const std::string& name) {
    select_mask(name);
    if (!mask_registry.current_mask) return;
    Maske& m = current_mask();
    MaskImage read_for_show;
    const MaskImage& image = m.image_resident ? m.image : (read_for_show = read_mask_image(m));
    const int W = m.width, H = m.height;
    auto put = [&](int r, int c) {
        platform::write_cell(m.column + c, m.row + r,
                             image[static_cast<std::size_t>((r - 1) * W + c - 1)]);
    };
    // The window opens from its middle, for 40 x 10 from column 21, row 6. Columns spread by one
    // each side per pass; rows follow the ratio q, here 0.25, and grow in passes 1, 5, 9 and so
    // on, then in every pass once the right edge is reached.
    int left = W / 2 + 1, right = left, top = H / 2 + 1, bottom = top;
    const double q = double(H) / W;
    int n = 0, m_rows = 0;
    bool rows_new = true;
    for (;;) {
        for (int r = top; r <= bottom; ++r) {
            put(r, left);
            put(r, right);
        }
        if (rows_new) {
            for (int c = left; c <= right; ++c) {
                put(top, c);
                put(bottom, c);
            }
            rows_new = false;
        }
        platform::effect_pass();
        // Taken before the box grows, so that the full-sized box is still drawn once before the
        // loop ends.
        bool whole = left == 1 && right == W && top == 1 && bottom == H;
        if (left > 1) --left;
        if (right < W) ++right;
        ++n;
        if (m_rows < n * q || right == W) {
            if (top > 1) --top;
            if (bottom < H) ++bottom;
            ++m_rows;
            rows_new = true;
        }
        if (whole) break;
    }
}

RunResult run_mask(const std::string& name) {
    RunResult result;
    if (!mask_registry.current_mask) return result;
    // Comes before drawing, so that the saved screen is the one beneath the window, which both
    // move_window and pop_screen need.
    push_screen();
    show_mask(name);
    RunState& s = run_state;
    s.edit_pending = false;
    s.scanning = true;
    s.scan_count = 0;
    s.start_field = mask_registry.current_field;
    if (!s.start_field) {
        // A mask without fields can only be looked at: any Taste closes it, as Esc would.
        wait_taste_at(mask_registry.current_mask->column + 1, mask_registry.current_mask->row + 1);
    } else {
        while (!run_step(result) && !result.ended_by_selection) {
        }
    }
    pop_screen();
    return result;
}

}  // namespace masks
