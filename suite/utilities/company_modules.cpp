#include "suite/utilities/company_modules.h"

#include <filesystem>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "suite/db/db_service.h"
#include "suite/db/engine.h"
#include "suite/system/info_system.h"
#include "suite/utilities/value_tests.h"

namespace orv::utilities {
namespace {

// Calls `fn` on each trimmed, non-empty code of a "|"-list; stops at true.
template <class Fn>
bool anyCode(std::string_view list, Fn fn) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find('|', start);
        if (end == std::string_view::npos) end = list.size();
        std::string code = vb::Trim(list.substr(start, end - start));
        if (!code.empty() && fn(code)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string activeModules(Variant& transazione) {
    auto service = make<db::clsDB>();
    SafeArray values(0, 0);
    values.at(0) = Variant("1");
    auto rs = service->ApriRecordsetLettura(
        transazione, "SELECT cod_modulo FROM SY_MODULI_ATTIVI WHERE flg_attivo = ? ORDER BY cod_modulo",
        Variant(std::move(values)));
    std::string list;
    if (!rs->Bof() || !rs->Eof())
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            std::string code = vb::Trim(vb::CStr(rs->value(0)));
            if (code.empty()) continue;
            if (!list.empty()) list += '|';
            list += code;
        }
    return list;
}

bool anyActive(std::string_view moduli, std::string_view attivi) {
    return anyCode(moduli, [&](const std::string& wanted) {
        return anyCode(attivi, [&](const std::string& active) { return sameName(wanted, active); });
    });
}

void fillInfoSystem(Variant& info, Variant& transazione) {
    const std::string list = activeModules(transazione);
    if (isAbsent(info)) info.assign(Variant(make<clsInfoSystem>()));
    letProperty(info.deref(), "ModuliAttivi", Variant(list));
}

bool moduleActive(const std::string& moduli, Variant& info) {
    if (isAbsent(info)) {
        const std::string setting = db::databaseSetting();
        constexpr std::string_view kSqlite = "sqlite:";
        if (setting.starts_with(kSqlite) && !std::filesystem::exists(setting.substr(kSqlite.size())))
            throw vbError(vberr::InvalidCall, "no company database at " + setting.substr(kSqlite.size()) +
                                                  " to read the active modules from");
        Variant transazione(make<db::clsTransazione>());
        Variant built;
        fillInfoSystem(built, transazione);
        info.assign(built);
    }
    return anyActive(moduli, vb::CStr(getProperty(info.deref(), "ModuliAttivi")));
}

}  // namespace orv::utilities
