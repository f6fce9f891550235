// The windows' short notices after F11 and PrtSc: the pace or the screenshot's name in the title
// for a few seconds, and their lines in the event log. The front-ends' German texts stand here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::detail {

constexpr std::string_view window_title = "Orbita";
// Long enough to be read at a glance, short enough not to linger.
constexpr std::uint64_t notice_duration_ms = 3000;

// "1990", "volle Geschwindigkeit", or another rate as "2000 Werte/s".
std::string pace_notice(double values_per_s);
// "orbita_003.png gespeichert".
std::string screenshot_notice(std::string_view file_name);
std::string screenshot_failed_notice();

// F11: switches the pace and logs the new one ("pace 1990", "pace fast", "pace 2000"); returns
// its notice.
std::string switch_pace();
// PrtSc wrote the file: logs "screenshot orbita_003.png"; returns its notice.
std::string screenshot_written(std::string_view file_name);

// The window's title: "Orbita – NOTICE" for a while after a notice, then "Orbita" again.
class TitleNotice {
  public:
    void show(std::string notice, std::uint64_t now_ms);
    std::string title(std::uint64_t now_ms) const;

  private:
    std::string notice_;
    std::uint64_t until_ms_ = 0;
};

}  // namespace platform::detail
