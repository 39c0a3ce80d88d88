// The fuzzing entry points: one function per reader of outside input, each
// taking any bytes and handling them the way the engine handles a file or a
// console line. The fuzz_<name> executables call them from libFuzzer; the
// regression test replays saved inputs through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvane::fuzz {

// Returns normally for input the reader accepts or refuses as designed;
// anything else (an unexpected exception, a sanitizer report) is a fault.
using TFuzzEntry = void (*)(const uint8_t* data, size_t size);

struct TFuzzTarget {
  const char* Name;  // the executable is fuzz_<Name>
  TFuzzEntry Entry;
};

// Every target, in a fixed order.
std::span<const TFuzzTarget> FuzzTargets();

void FuzzAse(const uint8_t* data, size_t size);
// The same text as a user's file takes it beyond the document: the
// embedding interface's LoadAse, the author's camera (--camera file) and
// halvane-ase --json of what was read.
void FuzzAseFile(const uint8_t* data, size_t size);
void FuzzTga(const uint8_t* data, size_t size);
void FuzzBmp(const uint8_t* data, size_t size);
void FuzzJpg(const uint8_t* data, size_t size);
void FuzzPng(const uint8_t* data, size_t size);
// The first 768 bytes (or fewer, when the input is shorter) are the palette
// file, the rest is the WAL file.
void FuzzWal(const uint8_t* data, size_t size);

void FuzzTokenizer(const uint8_t* data, size_t size);
void FuzzCompiler(const uint8_t* data, size_t size);
// Compiles and runs the text; every run ends after RunCallBudget calls and
// loop steps at most, by the registry's stop request.
void FuzzRun(const uint8_t* data, size_t size);
void FuzzDeclaration(const uint8_t* data, size_t size);

// The first byte chooses the wrap column, the bytes up to the first zero byte
// after it are written to a fresh, shown console, and the rest is typed into
// it key by key; an Escape byte there (a key the console never gets) makes
// the next byte choose one of its other keys (PageUp, PageDown, Ctrl+Up,
// Ctrl+Down, Ctrl+Space), a wheel step or a frame's drawing. Needs an
// offscreen GL context for the console's font, made once.
void FuzzConsole(const uint8_t* data, size_t size);
// WrapText alone: the first byte is the column, the second the length of the
// break string that follows, the third the length of the break characters
// after that; the rest is the text.
void FuzzWrapText(const uint8_t* data, size_t size);

inline constexpr int RunCallBudget = 10000;

}  // namespace halvane::fuzz
