/*
 * Serialises an IconModel in the model file layout. Every field is appended to an in-memory
 * buffer, the buffer is hashed for the trailing checksum, and the whole buffer is written out in
 * one piece.
 */
#include "ModelWriter.h"

#include "ModelFormat.h"

#include <cstring>
#include <fstream>

namespace nano {

namespace {

class ByteSink {
public:
    // Appends the object's bytes exactly as they sit in memory, so integers go out in host byte
    // order.
    template <typename T>
    void put(T value) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    void putBytes(const void* data, std::size_t size) {
        const auto* raw = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), raw, raw + size);
    }

    std::vector<std::uint8_t> bytes;
};

}  // namespace

bool writeModel(const IconModel& model, const std::string& path) {
    ByteSink sink;
    sink.putBytes(kModelMagic, sizeof(kModelMagic));
    sink.put(kModelVersion);
    sink.put(model.width);
    sink.put(model.height);
    sink.put(model.channels);
    sink.put(model.latentSide);
    sink.put(model.background);
    sink.put(static_cast<std::uint32_t>(model.vocabulary.size()));
    sink.put(static_cast<std::uint32_t>(model.count()));
    for (const auto& word : model.vocabulary) {
        sink.put(static_cast<std::uint16_t>(word.size()));
        sink.putBytes(word.data(), word.size());
    }
    for (const auto& captions : model.captions) {
        sink.put(static_cast<std::uint16_t>(captions.size()));
        for (const auto& caption : captions) {
            sink.put(static_cast<std::uint16_t>(caption.size()));
            for (std::uint32_t word : caption) sink.put(word);
        }
    }
    // All pictures go out as one block starting at picture(0), which relies on storage keeping
    // them back to back after pixelOffset.
    sink.putBytes(model.picture(0), model.pictureBytes() * model.count());
    // The checksum is computed before it is appended, so it covers exactly the bytes a reader
    // hashes.
    sink.put(modelChecksum(sink.bytes.data(), sink.bytes.size()));

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(sink.bytes.data()),
               static_cast<std::streamsize>(sink.bytes.size()));
    // A failed open or write leaves the stream failed, so flush then reports false.
    return static_cast<bool>(file.flush());
}

}  // namespace nano
