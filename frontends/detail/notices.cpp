// The notices' texts (ASCII, so the same in the title's UTF-8 and the catalogue's code page) and
// log lines, and the title that shows them for a while.
#include "frontends/detail/notices.h"

#include <cmath>
#include <utility>

#include "platform/event_log.h"
#include "platform/pace.h"
#include "platform/texts.h"

namespace platform::detail {

namespace {

// The pace as ORBITA_PACE would name it: "fast", "1990", or the rate, a whole number when it is
// one.
std::string pace_setting(double values_per_s) {
    if (values_per_s <= 0) return "fast";
    if (values_per_s == pace_1990_values_per_s) return "1990";
    if (values_per_s == std::floor(values_per_s) && values_per_s < 1e15)
        return std::to_string(static_cast<long long>(values_per_s));
    return std::to_string(values_per_s);
}

}  // namespace

std::string pace_notice(double values_per_s) {
    const std::string setting = pace_setting(values_per_s);
    if (setting == "fast") return tr("volle Geschwindigkeit");
    if (setting == "1990") return setting;
    return tr("%1 Werte/s", {setting});
}

std::string screenshot_notice(std::string_view file_name) {
    return tr("%1 gespeichert", {file_name});
}

std::string screenshot_failed_notice() {
    return tr("Bildschirmfoto nicht gespeichert");
}

std::string switch_pace() {
    pace().toggle();
    const double values_per_s = pace().values_per_s();
    log_event("pace " + pace_setting(values_per_s));
    return pace_notice(values_per_s);
}

std::string screenshot_written(std::string_view file_name) {
    log_event("screenshot " + std::string(file_name));
    return screenshot_notice(file_name);
}

void TitleNotice::show(std::string notice, std::uint64_t now_ms) {
    notice_ = std::move(notice);
    until_ms_ = now_ms + notice_duration_ms;
}

std::string TitleNotice::title(std::uint64_t now_ms) const {
    if (notice_.empty() || now_ms >= until_ms_) return std::string(window_title);
    return std::string(window_title) + " \u2013 " + notice_;
}

}  // namespace platform::detail
