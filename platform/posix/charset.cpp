// The screen symbols in the terminal's character set, as the locale names it:
// UTF-8 as they are, any other set through iconv, with an ASCII stand-in for
// whatever that set has no safe form of.
#include <cerrno>
#include <clocale>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>

#include "platform/core/text_layout.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform::posix {
namespace {

bool is_utf8_name(const char* codeset) {
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

// The symbol of byte in the set that converter writes, or false.
bool convert(iconv_t converter, unsigned char byte, Glyph& glyph) {
    char utf8[4];
    std::size_t in_left = layout::glyph_utf8(byte, utf8);
    char* in = utf8;
    char out_bytes[sizeof glyph.bytes];
    char* out = out_bytes;
    std::size_t out_left = sizeof out_bytes;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) return false;
    // A set with shift states must end in its initial one.
    if (iconv(converter, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) return false;
    const std::size_t size = sizeof out_bytes - out_left;
    if (!layout::safe_for_terminal(out_bytes, size)) return false;
    std::memcpy(glyph.bytes, out_bytes, size);
    glyph.size = static_cast<unsigned char>(size);
    return true;
}

}  // namespace

bool build_glyphs(const char* codeset, GlyphTable& table) {
    table.utf8 = is_utf8_name(codeset);
    for (int b = 0; b < 256; ++b) {
        Glyph& glyph = table.glyphs[b];
        const unsigned char byte = static_cast<unsigned char>(b);
        if (table.utf8) {
            glyph.size = static_cast<unsigned char>(layout::glyph_utf8(byte, glyph.bytes));
        } else if (layout::is_printable_ascii(byte)) {
            glyph.bytes[0] = static_cast<char>(byte);
            glyph.size = 1;
        } else {
            glyph.bytes[0] = layout::ascii_stand_in(byte);
            glyph.size = 1;
        }
    }
    if (table.utf8) return true;
    const iconv_t converter = iconv_open(codeset, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    for (int b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        if (layout::is_printable_ascii(byte)) continue;
        Glyph converted;
        if (convert(converter, byte, converted)) table.glyphs[b] = converted;
    }
    iconv_close(converter);
    return true;
}

const char* locale_codeset() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968";
}

}  // namespace zarn::platform::posix
