#include "model/ModelReader.h"

#include "model/MappedFile.h"

namespace nano {

namespace {

std::string refusal(const std::string& name, const std::string& reason) {
    return "model file " + name + ": " + reason;
}

// The index is read from the file to be checked: mapping all of it only to
// check it would set up a page table entry for every 4 KiB of it.
PartsModel::IndexReader fileReader(std::shared_ptr<const MappedFile> file) {
    return [file = std::move(file)](std::uint64_t offset, std::span<std::uint8_t> into) {
        return file->read(offset, into);
    };
}

// The model read from the file at path by read, which keeps the file mapped.
template <typename Read>
std::optional<PartsModel> mapped(const std::string& path, std::string& error, Read read) {
    const std::shared_ptr<const MappedFile> file = MappedFile::open(path);
    std::string reason = "cannot be read";
    std::optional<PartsModel> model;
    if (file && (model = read(file, reason))) model->keepAlive(file);
    if (!model) error = refusal(path, reason);
    return model;
}

}  // namespace

std::optional<PartsModel> parseModel(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string& error) {
    std::string reason;
    auto model = PartsModel::parse(bytes, reason);
    if (!model) error = refusal(name, reason);
    return model;
}

std::optional<PartsModel> readModel(const std::string& path, std::string& error) {
    return mapped(path, error, [](const std::shared_ptr<const MappedFile>& file, std::string& reason) {
        return PartsModel::parse(file->bytes(), reason, fileReader(file));
    });
}

std::optional<PartsModel> openModel(const std::string& path, std::string& error) {
    return mapped(path, error, [](const std::shared_ptr<const MappedFile>& file, std::string& reason) {
        return PartsModel::open(file->bytes(), reason);
    });
}

}  // namespace nano
