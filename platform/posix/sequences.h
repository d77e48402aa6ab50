// The ECMA-48 sequences the console sends, each named once. A sequence is a
// terminated char array; length() is what goes out of it.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

namespace zarn::platform::posix::sequences {

// The bytes of a sequence, without its terminator.
template <typename T>
struct Length;
template <std::size_t N>
struct Length<char[N]> {
    static constexpr std::size_t value = N - 1;
};
template <std::size_t N>
struct Length<std::array<char, N>> {
    static constexpr std::size_t value = N - 1;
};

template <typename T>
constexpr std::size_t length(const T&) {
    return Length<T>::value;
}

// The parts one after another, terminated, made at compile time.
template <typename... Parts>
constexpr auto join(const Parts&... parts) {
    std::array<char, (Length<Parts>::value + ...) + 1> out{};
    std::size_t at = 0;
    for (const char* part : {std::data(parts)...})
        while (*part != '\0') out[at++] = *part++;
    return out;
}

// The decimal digits of a number from 1 to 999, terminated, made at compile
// time.
template <int N>
constexpr auto decimal() {
    static_assert(N > 0 && N < 1000);
    constexpr std::size_t digits = N >= 100 ? 3 : N >= 10 ? 2 : 1;
    std::array<char, digits + 1> out{};
    int n = N;
    for (std::size_t i = digits; i > 0; --i, n /= 10) out[i - 1] = static_cast<char>('0' + n % 10);
    return out;
}

// Cancels a sequence the terminal may be in the middle of.
inline constexpr char cancel[] = "\x18";
inline constexpr char wrap_on[] = "\x1B[?7h";
inline constexpr char wrap_off[] = "\x1B[?7l";
inline constexpr char clear_all[] = "\x1B[H\x1B[2J";
inline constexpr char reverse_video[] = "\x1B[7m";
inline constexpr char normal_video_to_line_end[] = "\x1B[m\x1B[K";
inline constexpr char bell[] = "\a";
// The cursor to row, column: a format for both numbers.
inline constexpr char move_format[] = "\x1B[%d;%dH";
// Rows 1 to N of the screen scroll up one, the rest of the window stays: a
// format for N twice.
inline constexpr char scroll_format[] = "\x1B[1;%dr\x1B[%d;1H\x1B[S\x1B[r";

}  // namespace zarn::platform::posix::sequences
