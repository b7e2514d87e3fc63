/*
 * Decodes the "data" object of the server-list reply and keeps every server that can be read on
 * its own. The index of each entry that could not be read is recorded in skippedItems.
 */
#include "api/models/ServersDataResponseModel.h"

#include "api/models/JsonFields.h"

#include <cstddef>

std::optional<ServersDataResponseModel> ServersDataResponseModel::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const nlohmann::json *items = JsonFields::member(value, "items");
    // A missing "items" gives an empty model whose items are unset, which is not the same as an
    // empty list.
    if (items == nullptr)
        return ServersDataResponseModel{};
    if (!items->is_array())
        return std::nullopt;
    ServersDataResponseModel model;
    model.items.emplace();
    for (qsizetype index = 0; index < qsizetype(items->size()); ++index) {
        // Each entry decodes on its own. For three entries with a bad second one, items holds two
        // servers and skippedItems holds [1].
        if (auto server = ServerModel::fromJson(items->at(std::size_t(index))))
            model.items->append(std::move(*server));
        else
            model.skippedItems.append(index);
    }
    return model;
}
