#pragma once
// The one sample format of every sound the program makes.
namespace lerno {
constexpr int SampleRate = 12000; // samples per second, mono, signed 16 bit
}
