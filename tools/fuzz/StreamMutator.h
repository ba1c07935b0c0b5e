#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qrxfuzz {

/// Mutates a byte-level part of an input in place (libFuzzer's LLVMFuzzerMutate): returns
/// the new size, at most `maxSize`.
using ByteMutator =
    std::function<std::size_t(std::uint8_t* data, std::size_t size, std::size_t maxSize)>;

/// A mutation of a snapshot stream (forecast/SnapshotStream.h) that knows its records: the
/// stream is split into records where it can be, and records of any kind ('V', 'T', 'R',
/// 'E', 'H', 'G', 'X', 'Z' and tags no writer writes) are made, with fields that fit the
/// tables before them or not, inserted, repeated (up to thousands of times), removed,
/// swapped, or changed byte by byte through `bytes`; a stream that can't be split is
/// changed by `bytes` alone. Returns the new size, at most `maxSize`.
std::size_t mutateStream(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                         const ByteMutator& bytes);

} // namespace qrxfuzz
