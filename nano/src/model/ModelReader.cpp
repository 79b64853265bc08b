/*
 * Opens a model file by path through PartsModel and turns its refusal reason into one error line
 * that names the file. readModel also runs checkWhole, so a model it returns has been read and
 * checked in full.
 */
#include "model/ModelReader.h"

namespace nano {

namespace {

std::string refusal(const std::string& name, const std::string& reason) {
    return "model file " + name + ": " + reason;
}

}  // namespace

std::optional<PartsModel> openModel(const std::string& path, std::string& error) {
    // This reason stays only when ModelBytes::openFile itself fails, because PartsModel::open is
    // then never called to set its own.
    std::string reason = "cannot be read";
    std::optional<PartsModel> model;
    if (auto bytes = ModelBytes::openFile(path)) model = PartsModel::open(std::move(bytes), reason);
    if (!model) error = refusal(path, reason);
    return model;
}

std::optional<PartsModel> readModel(const std::string& path, std::string& error) {
    auto model = openModel(path, error);
    if (!model) return std::nullopt;
    if (const std::string fault = model->checkWhole(); !fault.empty()) {
        error = refusal(path, fault);
        return std::nullopt;
    }
    return model;
}

}  // namespace nano
