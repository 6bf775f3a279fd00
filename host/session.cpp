#include "host/session.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "host/command.h"
#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"

namespace orv::host {
namespace {

bool isSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The first column of every row of `sql` with its one parameter; none when the
// database cannot answer it (a database without the suite's tables has no
// company to offer: the command goes on, and whatever needs one says so).
std::vector<std::string> column(Variant& db, Variant& transazione, const char* sql, const std::string& value) {
    std::vector<Variant> a{Variant::byRef(transazione), Variant(sql), Variant(SafeArray::of({Variant(value)}))};
    Ref<ado::Recordset> rs;
    try {
        rs = call(db, "ApriRecordsetLettura", a).optionalObject<ado::Recordset>();
    } catch (const ComError&) {
        return {};
    }
    std::vector<std::string> out;
    if (!rs || (rs->Bof() && rs->Eof())) return out;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        if (const Variant v = rs->value(0); !v.isNull()) out.push_back(vb::Trim(vb::CStr(v)));
    return out;
}

}  // namespace

Variant sessionInfo(Variant& transazione) {
    Variant info = createComponent("ORVSystem.clsInfoSystem");
    if (isSet("ORV_AZIENDA") && isSet("ORV_MODULI_ATTIVI")) return info;
    Variant db = createComponent("ORVDB.clsDB");
    std::string azienda = vb::Trim(vb::CStr(getProperty(info, "CodAzienda")));
    if (!isSet("ORV_AZIENDA")) {
        const std::string utente = vb::CStr(getProperty(info, "CodUtente"));
        const auto aziende = column(db, transazione, "SELECT cod_azienda FROM SY_UTEAZI WHERE cod_utente = ? ORDER BY cod_azienda", utente);
        azienda = aziende.size() == 1 ? aziende[0] : std::string();
        letProperty(info, "CodAzienda", Variant(azienda));
    }
    if (!isSet("ORV_MODULI_ATTIVI") && !azienda.empty()) {
        std::string moduli;
        for (const std::string& m : column(db, transazione, "SELECT cod_modulo FROM SY_MODULAZI WHERE cod_azienda = ? ORDER BY cod_modulo", azienda))
            if (!m.empty()) moduli += (moduli.empty() ? "" : "|") + m;
        letProperty(info, "ModuliAttivi", Variant(moduli));
    }
    return info;
}

}  // namespace orv::host
