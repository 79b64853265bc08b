/*
 * Loads a model file into an IconModel and refuses it on the first sign of damage. readWholeFile
 * pulls the bytes into memory. parseFields walks them once with a bounds-checked Cursor that stops
 * eight bytes short of the end, so the checksum is never read as a field. It fills every field
 * except storage and writes one error line on failure. readModel and parseModel run parseFields
 * first and only then hand over the bytes as storage, so pixelOffset indexes the whole file image,
 * header included.
 */
#include "ModelReader.h"

#include "ModelFormat.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace nano {

namespace {

// Reads fields in host byte order and never past end; read and readText return false on a short
// span and leave the position unchanged.
class Cursor {
public:
    Cursor(std::span<const std::uint8_t> bytes, std::size_t end) : bytes_(bytes), end_(end) {}

    bool has(std::size_t count) const { return remaining() >= count; }
    std::size_t remaining() const { return end_ - position_; }
    std::size_t position() const { return position_; }
    void skip(std::size_t count) { position_ += count; }

    template <typename T>
    bool read(T& value) {
        if (!has(sizeof(T))) return false;
        std::memcpy(&value, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return true;
    }

    bool readText(std::size_t length, std::string& text) {
        if (!has(length)) return false;
        text.assign(reinterpret_cast<const char*>(bytes_.data()) + position_, length);
        position_ += length;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t end_;
    std::size_t position_ = 0;
};

// Opens at the end to learn the size from tellg, then rewinds and reads everything; a failed open,
// size query or read gives nothing.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

// Fills every field of model but its storage. On failure sets error and returns false.
bool parseFields(std::span<const std::uint8_t> bytes, const std::string& name, IconModel& model,
                 std::string& error) {
    const auto fail = [&](const std::string& reason) {
        error = "model file " + name + ": " + reason;
        return false;
    };
    if (bytes.size() < sizeof(kModelMagic) ||
        std::memcmp(bytes.data(), kModelMagic, sizeof(kModelMagic)) != 0)
        return fail("not a nano model (wrong magic)");
    // The 40-byte header plus the 8-byte checksum is the smallest possible file; past this check
    // the header reads below cannot fail, so their results go unchecked.
    if (bytes.size() < kModelHeaderBytes + 8) return fail("truncated header");
    const std::size_t bodyEnd = bytes.size() - 8;
    Cursor cursor(bytes, bodyEnd);
    cursor.skip(sizeof(kModelMagic));
    std::uint32_t version = 0, vocabularySize = 0, exemplarCount = 0;
    cursor.read(version);
    if (version != kModelVersion)
        return fail("version " + std::to_string(version) + " is not supported (expected " +
                    std::to_string(kModelVersion) + ")");
    cursor.read(model.width);
    cursor.read(model.height);
    cursor.read(model.channels);
    cursor.read(model.latentSide);
    cursor.read(model.background);
    cursor.read(vocabularySize);
    cursor.read(exemplarCount);
    // Width and height must divide evenly by latentSide: a 128 x 128 picture passes with side 16
    // and fails with side 24.
    if (model.width == 0 || model.height == 0 || model.width > 4096 || model.height > 4096 ||
        model.channels != 3 || model.latentSide == 0 || model.width % model.latentSide != 0 ||
        model.height % model.latentSide != 0 || exemplarCount == 0)
        return fail("corrupt header (sizes out of range)");
    // Each word takes at least its 2-byte length, each exemplar at least its
    // 2-byte caption count and its picture.
    if (vocabularySize > cursor.remaining() / 2)
        return fail("corrupt header (vocabulary size " + std::to_string(vocabularySize) +
                    " does not fit the file)");
    // With 16 x 16 RGB pictures each exemplar needs at least 770 bytes, so 10 exemplars require
    // 7700 bytes left after the header.
    if (exemplarCount > cursor.remaining() / (2 + model.pictureBytes()))
        return fail("corrupt header (exemplar count " + std::to_string(exemplarCount) +
                    " does not fit the file)");

    model.vocabulary.resize(vocabularySize);
    for (auto& word : model.vocabulary) {
        std::uint16_t length = 0;
        if (!cursor.read(length) || !cursor.readText(length, word)) return fail("truncated vocabulary");
    }
    model.captions.resize(exemplarCount);
    for (auto& captions : model.captions) {
        std::uint16_t captionCount = 0;
        // Each caption takes at least its 2-byte word count, so the count is checked against the
        // remaining bytes before resize allocates.
        if (!cursor.read(captionCount) || !cursor.has(std::size_t{captionCount} * 2))
            return fail("truncated captions");
        captions.resize(captionCount);
        for (auto& caption : captions) {
            std::uint16_t wordCount = 0;
            if (!cursor.read(wordCount) || !cursor.has(std::size_t{wordCount} * 4))
                return fail("truncated captions");
            caption.resize(wordCount);
            for (auto& word : caption) {
                // This read cannot fail, because room for all wordCount indices was checked above.
                cursor.read(word);
                if (word >= vocabularySize) return fail("corrupt caption (word index out of range)");
            }
        }
    }
    // Pictures start right after the last caption record, and this offset counts from the start of
    // the file.
    model.pixelOffset = cursor.position();
    const std::size_t pixelBytes = model.pictureBytes() * exemplarCount;
    if (!cursor.has(pixelBytes)) return fail("truncated pictures");
    // Bytes between the pictures and the checksum are refused, just as a short file is.
    if (cursor.remaining() != pixelBytes) return fail("corrupt (unexpected bytes after the pictures)");
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bodyEnd, 8);
    // The stored value must match the checksum of every byte from the magic to the end of the
    // pictures.
    if (stored != modelChecksum(bytes.data(), bodyEnd)) return fail("corrupt (checksum mismatch)");
    return true;
}

}  // namespace

std::optional<IconModel> readModel(const std::string& path, std::string& error) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        error = "model file " + path + ": cannot be read";
        return std::nullopt;
    }
    IconModel model;
    if (!parseFields(*bytes, path, model, error)) return std::nullopt;
    // The file bytes become storage as they are, so the pictures are not copied a second time.
    model.storage = std::move(*bytes);
    return model;
}

std::optional<IconModel> parseModel(std::span<const std::uint8_t> bytes, const std::string& name,
                                    std::string& error) {
    IconModel model;
    if (!parseFields(bytes, name, model, error)) return std::nullopt;
    // Copies the caller's bytes, because the span does not own them.
    model.storage.assign(bytes.begin(), bytes.end());
    return model;
}

}  // namespace nano
