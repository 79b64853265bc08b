#include "model/ModelReader.h"

#include "model/MappedFile.h"

namespace nano {

std::optional<PartsModel> parseModel(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string& error) {
    std::string reason;
    auto model = PartsModel::parse(bytes, reason);
    if (!model) error = "model file " + name + ": " + reason;
    return model;
}

std::optional<PartsModel> readModel(const std::string& path, std::string& error) {
    auto file = MappedFile::open(path);
    if (!file) {
        error = "model file " + path + ": cannot be read";
        return std::nullopt;
    }
    auto model = parseModel(file->bytes(), path, error);
    if (model) model->keepAlive(std::move(file));
    return model;
}

}  // namespace nano
