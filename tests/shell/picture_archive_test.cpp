// Completing picture file names with their extension.
#include "shell/picture_archive.h"

#include <gtest/gtest.h>

namespace {

// Runs names through complete_file_name, which changes the string in place. The cases cover a
// missing extension, one to be replaced, a dot in a directory name that must stay, an empty name
// and an extension that is too long.
TEST(CompleteFileName, TheGivenExtensionReplacesTheNamesOwn) {
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"C:\\BILDER\\BILD1", ".bld", "C:\\BILDER\\BILD1.bld"},
        {"C:\\BILDER\\BILD1.XY", ".bld", "C:\\BILDER\\BILD1.bld"},
        {"C:\\MY.DIR\\BILD1", ".bld", "C:\\MY.DIR\\BILD1.bld"},
        {"A:RELIEF.QUA", ".qua", "A:RELIEF.qua"},
        {"", ".bld", ".bld"},
        {"BILD", ".toolong", "BILD.tool"},  // at most five characters of the extension
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        shell::complete_file_name(name, c.extension);
        EXPECT_EQ(name, c.expected) << '"' << c.name << "\" with " << c.extension;
    }
    // 300 characters and the extension would make 304, but the result is cut to 255.
    std::string long_name(300, 'X');
    shell::complete_file_name(long_name, ".bld");
    EXPECT_EQ(long_name.size(), 255u);
}

}  // namespace
