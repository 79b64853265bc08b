#pragma once

// The nano model file ("nano.ckpt"). All integers are little-endian.
//
//   offset size  field
//   0      8     magic "NANOICON"
//   8      4     u32 version, kModelVersion
//   12     4     u32 picture width in pixels
//   16     4     u32 picture height in pixels
//   20     4     u32 channels per pixel (3: red, green, blue)
//   24     4     u32 latent side: the sampling space is the pictures area-averaged
//                to side x side; width and height are multiples of it
//   28     4     u32 background colour 0x00RRGGBB the icons were composed over
//   32     4     u32 vocabulary size V
//   36     4     u32 exemplar count N
//   40           vocabulary: V words, each a u16 byte length and that many bytes
//                of lower-case UTF-8; no word repeats
//                captions: N records, one per exemplar in picture order: a u16
//                caption count, then per caption a u16 word count and that many
//                u32 word indices (< V)
//                pictures: N x height x width x channels bytes, each picture row
//                by row from the top, no padding
//   end-8  8     u64 checksum (modelChecksum) of every byte before it
//
// A reader refuses a file with another magic or version, one whose sizes or
// indices are out of range, one that is shorter or longer than its fields
// say, and one whose checksum does not match. Every count is checked against
// the bytes that remain before anything is allocated for it, so a hostile
// header cannot make the reader allocate more than a small multiple of the
// file's size.

#include "IconModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace nano {

// Reads and checks a model file. On failure returns
// nothing and sets error to one line that names the file and the reason.
std::optional<IconModel> readModel(const std::string& path, std::string& error);

// The same checks over the bytes of a model file already in memory; name stands
// for the file in the error line. The model keeps its own copy of the bytes.
std::optional<IconModel> parseModel(std::span<const std::uint8_t> bytes, const std::string& name,
                                    std::string& error);

}  // namespace nano
