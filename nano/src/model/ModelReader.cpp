#include "model/ModelReader.h"

#include "model/MappedFile.h"

namespace nano {

namespace {

std::optional<PartsModel> checked(std::span<const std::uint8_t> bytes, const std::string& name, std::string& error,
                                  const PartsModel::IndexReader& readIndex) {
    std::string reason;
    auto model = PartsModel::parse(bytes, reason, readIndex);
    if (!model) error = "model file " + name + ": " + reason;
    return model;
}

}  // namespace

std::optional<PartsModel> parseModel(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string& error) {
    return checked(bytes, name, error, {});
}

std::optional<PartsModel> readModel(const std::string& path, std::string& error) {
    auto file = MappedFile::open(path);
    if (!file) {
        error = "model file " + path + ": cannot be read";
        return std::nullopt;
    }
    // The index is checked as it is read from the file: mapping all of it only
    // to check it would set up a page table entry for every 4 KiB of it.
    auto model = checked(file->bytes(), path, error, [&file](std::uint64_t offset, std::span<std::uint8_t> into) {
        return file->read(offset, into);
    });
    if (model) model->keepAlive(std::move(file));
    return model;
}

}  // namespace nano
