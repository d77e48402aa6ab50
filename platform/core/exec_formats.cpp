/*
 * Judges from a program's first bytes whether the named machine's kernel would run it. judge sorts
 * out empty files and anything without the ELF magic, then elf_format compares the header's byte
 * order, processor and word size with a table of machines. When the machine is null or not in the
 * table, the answer leans towards known_or_unread instead of a refusal. interpreter_of stands
 * apart and reads script lines.
 */
#include "platform/core/exec_formats.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <elf.h>

namespace zarn::exec_formats {

using platform::ExecFormat;

bool interpreter_of(const char* head, std::size_t size, char* out, std::size_t out_size) {
    // Starts past "#!", which the caller must have checked. "#! /bin/sh -e" gives "/bin/sh";
    // arguments are dropped.
    std::size_t at = 2;
    while (at < size && (head[at] == ' ' || head[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < size && head[end] != ' ' && head[end] != '\t' && head[end] != '\n') ++end;
    if (end == at || end - at >= out_size) return false;
    std::memcpy(out, head + at, end - at);
    out[end - at] = '\0';
    return true;
}


namespace {

// One kind of ELF program a machine's kernel runs: its processor and word size.
struct ElfTarget {
    const char* machine;  // uname's name, or its start when it ends in '*'
    std::uint16_t elf_machine;
    unsigned char elf_class;
};

// A machine has one row for each kind of program it runs, so a 32-bit EM_386 program passes on
// x86_64 through its second row.
constexpr ElfTarget elf_targets[] = {
    {"x86_64", EM_X86_64, ELFCLASS64},  {"x86_64", EM_386, ELFCLASS32},    {"i386", EM_386, ELFCLASS32},
    {"i486", EM_386, ELFCLASS32},       {"i586", EM_386, ELFCLASS32},      {"i686", EM_386, ELFCLASS32},
    {"aarch64", EM_AARCH64, ELFCLASS64}, {"aarch64", EM_ARM, ELFCLASS32},  {"arm*", EM_ARM, ELFCLASS32},
    {"riscv64", EM_RISCV, ELFCLASS64},   {"ppc64le", EM_PPC64, ELFCLASS64}, {"ppc64", EM_PPC64, ELFCLASS64},
    {"ppc64", EM_PPC, ELFCLASS32},       {"ppc", EM_PPC, ELFCLASS32},       {"s390x", EM_S390, ELFCLASS64},
    {"s390x", EM_S390, ELFCLASS32},      {"loongarch64", EM_LOONGARCH, ELFCLASS64},
};

// "arm*" matches "armv7l". The pattern must not be empty, as its last character is read.
bool names_machine(const char* pattern, const char* machine) {
    const std::size_t n = std::strlen(pattern);
    if (pattern[n - 1] == '*') return std::strncmp(pattern, machine, n - 1) == 0;
    return std::strcmp(pattern, machine) == 0;
}

// What execve makes of an ELF header of size bytes at head on machine.
ExecFormat elf_format(const unsigned char* head, std::size_t size, const char* machine_name) {
    const unsigned char own_order = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    const unsigned char elf_class = head[EI_CLASS];
    if (elf_class != ELFCLASS32 && elf_class != ELFCLASS64) return ExecFormat::unknown;
    if (size < (elf_class == ELFCLASS64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr))) return ExecFormat::unknown;
    // Must come before e_machine is copied: the two bytes are read in the host's own order.
    if (head[EI_DATA] != own_order) return ExecFormat::elf_other_order;
    std::uint16_t machine = 0;  // at the same place in both classes
    std::memcpy(&machine, head + offsetof(Elf64_Ehdr, e_machine), sizeof machine);
    bool known_system = false, machine_runs = false;
    if (machine_name == nullptr) return ExecFormat::known_or_unread;
    for (const ElfTarget& target : elf_targets) {
        if (!names_machine(target.machine, machine_name)) continue;
        known_system = true;
        if (target.elf_machine != machine) continue;
        if (target.elf_class == elf_class) return ExecFormat::known_or_unread;
        // The processor fits but this row's word size does not; a later row may still match. If
        // none does, the word size is what gets reported: EM_X86_64 with ELFCLASS32 on x86_64 ends
        // as elf_32_bit.
        machine_runs = true;
    }
    if (!known_system) return ExecFormat::known_or_unread;  // no table to judge by
    if (!machine_runs) return ExecFormat::elf_other_machine;
    return elf_class == ELFCLASS64 ? ExecFormat::elf_64_bit : ExecFormat::elf_32_bit;
}


}  // namespace

ExecFormat judge(const unsigned char* head, std::size_t size, const char* machine) {
    if (size == 0) return ExecFormat::empty;
    if (size >= SELFMAG && std::memcmp(head, ELFMAG, SELFMAG) == 0) return elf_format(head, size, machine);
    // Scripts end here too, since only the ELF magic is recognised.
    return ExecFormat::unknown;
}

}  // namespace zarn::exec_formats
