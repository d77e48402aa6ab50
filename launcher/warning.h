// Warnings as the status screen shows them: "Warning: " and the words.
#pragma once

#include <cstddef>

namespace zarn {

inline constexpr char warning_prefix[] = "Warning: ";

// A text given as a template argument.
template <std::size_t N>
struct Words {
    char text[N]{};
    constexpr Words(const char (&words)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = words[i];
    }
};

// The prefix and words, joined when compiled.
template <Words words>
struct Warning {
    static constexpr std::size_t prefix_size = sizeof warning_prefix - 1;
    static constexpr Words<prefix_size + sizeof words.text> text = [] {
        char joined[prefix_size + sizeof words.text]{};
        for (std::size_t i = 0; i < prefix_size; ++i) joined[i] = warning_prefix[i];
        for (std::size_t i = 0; i < sizeof words.text; ++i) joined[prefix_size + i] = words.text[i];
        return Words<prefix_size + sizeof words.text>(joined);
    }();
};

// "Warning: " and words, as one text.
template <Words words>
constexpr const char* warning_text() {
    return Warning<words>::text.text;
}

}  // namespace zarn
