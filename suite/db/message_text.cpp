#include "suite/db/message_text.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/com/vb.h"
#include "suite/db/engine.h"
#include "suite/schema/catalogue.h"

namespace orv::db {
namespace {

// The catalogue's own seed of the message: the wording of a database that lacks the row.
std::optional<std::string> seeded(int32_t number) {
    const schema::Table* t = schema::findTable("SY_MESSAGGI");
    if (!t) return std::nullopt;
    const std::string key = std::to_string(number);
    for (const schema::SeedRow& row : t->seeds) {
        std::optional<std::string> n, text;
        for (const auto& [column, value] : row.values) {
            if (column == "num_messaggio") n = value;
            if (column == "des_messaggio") text = value;
        }
        if (n == key) return text;
    }
    return std::nullopt;
}

std::optional<std::string> read(Connection& c, int32_t number) {
    std::vector<Variant> params{Variant(number)};
    auto rows = c.query("SELECT des_messaggio FROM SY_MESSAGGI WHERE num_messaggio = ?", params);
    if (!rows->next()) return std::nullopt;
    const Variant v = rows->value(0);
    if (v.isBlank()) return std::nullopt;
    return vb::CStr(v);
}

}  // namespace

std::optional<std::string> catalogueText(int32_t number, Connection* connection) {
    try {
        if (connection) return read(*connection, number);
        // A look-up never creates a missing database: connect refuses it.
        std::unique_ptr<Connection> c = connect(databaseSetting());
        return read(*c, number);
    } catch (const ComError&) {
        return std::nullopt;
    }
}

std::string messageText(int32_t number, std::initializer_list<std::string_view> values, Connection* connection) {
    std::string text;
    if (auto t = catalogueText(number, connection)) text = std::move(*t);
    else if (auto s = seeded(number)) text = std::move(*s);
    // From the last value down, so that "%1" does not take the start of "%10".
    for (size_t i = values.size(); i-- > 0;) {
        const std::string mark = "%" + std::to_string(i + 1);
        const std::string_view value = *(values.begin() + i);
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

}  // namespace orv::db
