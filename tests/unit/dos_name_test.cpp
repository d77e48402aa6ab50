/*
 * Checks the rule for DOS 8.3 names, a base of one to eight characters and an optional extension
 * of one to three, first with a table of names and then with lengths that end inside a longer
 * text.
 */
#include "launcher/dos_name.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn {
namespace {

TEST(DosName, TakesExactlyTheEightThreeForm) {
    struct Row {
        std::string name;
        bool valid;
    } rows[] = {
        {"TELIX", true},
        {"telix", true},  // DOSBox shows host names in upper case
        {"Telix", true},
        {"T", true},
        {"TELIX.EXE", true},
        {"LOGON.SLC", true},
        {"A.B", true},
        {"ABCDEFGH.XYZ", true},
        {"12345678", true},
        {"A_B-C~1", true},
        {"!#$%&'()", true},
        {"@^`{}~.ABC", true},
        {"@^`{}~!#$", false},  // a base of 9
        {"@^`{}~.AB", true},
        {"\x80\xE9T\xFF", true},  // code page characters are DOS's too
        {"", false},
        {"TELIXLONGNAME", false},
        {"TelixLongName", false},
        {"ABCDEFGHI", false},
        {"ABCDEFGH.WXYZ", false},
        {"TE.LI.X", false},
        {"TELIX.", false},
        {".TELIX", false},
        {".", false},
        {"..", false},
        {"MY TELIX", false},
        {" TELIX", false},
        {"TELIX.E E", false},
        {"TAB\tX", false},
        {"NUL\x01", false},
        {"DEL\x7F", false},
        {"A\"B", false}, {"A*B", false}, {"A+B", false}, {"A,B", false}, {"A/B", false}, {"A:B", false},
        {"A;B", false}, {"A<B", false}, {"A=B", false}, {"A>B", false}, {"A?B", false}, {"A[B", false},
        {"A\\B", false}, {"A]B", false}, {"A|B", false},
        {"LOGON.S|C", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The size goes along with the pointer, so a row is judged by its length and not by a
        // closing NUL.
        EXPECT_EQ(is_dos_8_3_name(r.name.data(), r.name.size()), r.valid);
    }
}

TEST(DosName, LooksOnlyAtTheBytesItIsGiven) {
    const char text[] = "TELIX\\LONGFOLDERNAME";
    EXPECT_TRUE(is_dos_8_3_name(text, 5));
    // The sixth byte is the backslash, so one byte more turns the good name TELIX into a bad one.
    EXPECT_FALSE(is_dos_8_3_name(text, 6));
    // The length of 4 keeps the NUL and the C in the string; without it the constructor would stop
    // at AB, which is a good name.
    const std::string with_nul("AB\0C", 4);
    EXPECT_FALSE(is_dos_8_3_name(with_nul.data(), with_nul.size()));
}

}  // namespace
}  // namespace zarn
