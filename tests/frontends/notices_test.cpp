// The windows' notices: the texts for each pace, and the title that shows a notice for three
// seconds and then only the program's name.
#include "frontends/detail/notices.h"

#include <gtest/gtest.h>

#include "platform/pace.h"

namespace platform::detail {
namespace {

TEST(Notices, EachPaceHasItsText) {
    EXPECT_EQ(pace_notice(pace_1990_values_per_s), "1990");
    EXPECT_EQ(pace_notice(0), "volle Geschwindigkeit");
    EXPECT_EQ(pace_notice(2000), "2000 Werte/s");
    EXPECT_EQ(screenshot_notice("orbita_003.png"), "orbita_003.png gespeichert");
}

TEST(TitleNotice, ShowsTheLatestNoticeForThreeSecondsThenTheName) {
    TitleNotice notice;
    EXPECT_EQ(notice.title(0), "Orbita");
    notice.show("1990", 1000);
    EXPECT_EQ(notice.title(1000), "Orbita \u2013 1990");
    EXPECT_EQ(notice.title(3999), "Orbita \u2013 1990");
    EXPECT_EQ(notice.title(4000), "Orbita");
    notice.show("volle Geschwindigkeit", 5000);
    notice.show("orbita_003.png gespeichert", 6000);
    EXPECT_EQ(notice.title(8500), "Orbita \u2013 orbita_003.png gespeichert")
        << "a new notice replaces the old one and starts its time afresh";
    EXPECT_EQ(notice.title(9000), "Orbita");
}

}  // namespace
}  // namespace platform::detail
