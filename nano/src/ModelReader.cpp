#include "ModelReader.h"

#include "ModelFormat.h"

#include <cstring>
#include <fstream>

namespace nano {

namespace {

class Cursor {
public:
    Cursor(const std::vector<std::uint8_t>& bytes, std::size_t end) : bytes_(bytes), end_(end) {}

    bool has(std::size_t count) const { return end_ - position_ >= count; }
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
    const std::vector<std::uint8_t>& bytes_;
    std::size_t end_;
    std::size_t position_ = 0;
};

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

std::string failure(const std::string& path, const std::string& reason) {
    return "model file " + path + ": " + reason;
}

}  // namespace

std::optional<IconModel> readModel(const std::string& path, std::string& error) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        error = failure(path, "cannot be read");
        return std::nullopt;
    }
    if (bytes->size() < sizeof(kModelMagic) ||
        std::memcmp(bytes->data(), kModelMagic, sizeof(kModelMagic)) != 0) {
        error = failure(path, "not a nano model (wrong magic)");
        return std::nullopt;
    }
    if (bytes->size() < kModelHeaderBytes + 8) {
        error = failure(path, "truncated header");
        return std::nullopt;
    }
    const std::size_t bodyEnd = bytes->size() - 8;
    Cursor cursor(*bytes, bodyEnd);
    cursor.skip(sizeof(kModelMagic));
    IconModel model;
    std::uint32_t version = 0, vocabularySize = 0, exemplarCount = 0;
    cursor.read(version);
    if (version != kModelVersion) {
        error = failure(path, "version " + std::to_string(version) + " is not supported (expected " +
                                  std::to_string(kModelVersion) + ")");
        return std::nullopt;
    }
    cursor.read(model.width);
    cursor.read(model.height);
    cursor.read(model.channels);
    cursor.read(model.latentSide);
    cursor.read(model.background);
    cursor.read(vocabularySize);
    cursor.read(exemplarCount);
    if (model.width == 0 || model.height == 0 || model.width > 4096 || model.height > 4096 ||
        model.channels != 3 || model.latentSide == 0 || model.width % model.latentSide != 0 ||
        model.height % model.latentSide != 0 || exemplarCount == 0) {
        error = failure(path, "corrupt header (sizes out of range)");
        return std::nullopt;
    }

    model.vocabulary.resize(vocabularySize);
    for (auto& word : model.vocabulary) {
        std::uint16_t length = 0;
        if (!cursor.read(length) || !cursor.readText(length, word)) {
            error = failure(path, "truncated vocabulary");
            return std::nullopt;
        }
    }
    model.captions.resize(exemplarCount);
    for (auto& captions : model.captions) {
        std::uint16_t captionCount = 0;
        if (!cursor.read(captionCount)) {
            error = failure(path, "truncated captions");
            return std::nullopt;
        }
        captions.resize(captionCount);
        for (auto& caption : captions) {
            std::uint16_t wordCount = 0;
            if (!cursor.read(wordCount) || !cursor.has(std::size_t{wordCount} * 4)) {
                error = failure(path, "truncated captions");
                return std::nullopt;
            }
            caption.resize(wordCount);
            for (auto& word : caption) {
                cursor.read(word);
                if (word >= vocabularySize) {
                    error = failure(path, "corrupt caption (word index out of range)");
                    return std::nullopt;
                }
            }
        }
    }
    model.pixelOffset = cursor.position();
    const std::size_t pixelBytes = model.pictureBytes() * exemplarCount;
    if (!cursor.has(pixelBytes)) {
        error = failure(path, "truncated pictures");
        return std::nullopt;
    }
    if (bodyEnd - cursor.position() != pixelBytes) {
        error = failure(path, "corrupt (unexpected bytes after the pictures)");
        return std::nullopt;
    }
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes->data() + bodyEnd, 8);
    if (stored != modelChecksum(bytes->data(), bodyEnd)) {
        error = failure(path, "corrupt (checksum mismatch)");
        return std::nullopt;
    }
    model.storage = std::move(*bytes);
    return model;
}

}  // namespace nano
