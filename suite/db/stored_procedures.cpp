// The procedure registry and the stand-ins of the suite's procedures.
#include "suite/db/stored_procedures.h"

#include <pwd.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/com/vb.h"
#include "suite/db/catalogue.h"

namespace orv::db {
namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    for (auto& ch : u) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    return u;
}

// A value as the trace line shows it: texts quoted, Null as Null.
std::string traced(const Variant& v) {
    const Variant& d = v.deref();
    if (d.isNull()) return "Null";
    if (d.isEmpty() || d.isMissing()) return "Empty";
    if (d.isString()) return "\"" + d.asString() + "\"";
    try {
        return vb::fixedText(d);
    } catch (const ComError&) {
        return d.typeName();
    }
}

// The procedures the company utilities and the ledger rebuild call.
constexpr const char* kSuiteProcedures[] = {
    "P_CG_RICOSTRUISCI", "P_CG_RICOSTRUISCI_IVA", "P_CG_RICOSTRUISCI_MARGINE", "P_RICOSTRUISCI",
    "OR_RICOSTRUISCI", "P_RICOS_PARTITE", "P_GEN_CANC_ANAG_PART", "P_CG_RICOS_FATTURATO",
    "P_CG_RICOS_VOLUME_AFF", "PR_RICOSTRUISCI", "P_GEN_CANCELLA_TP", "P_ALLINEA_CO_PROGNUM",
    "P_ALLINEA_CA_PROGNUM", "P_MG_AGG_ST_SCHEDE_RESET", "P_MG_ALLINEA_VARIANTI", "P_RICOSTRUISCI_PRZ_ACQ",
    "P_CRM_ALLINEA", "P_AGG_SOGG_SERV_STD", "P_CREA_SOGG_SERV_STD", "P_RICOSTRUISCI_STOPREZZI",
    "P_RICOSTRUISCI_FIDELITY", "P_MG_FIFO_CONTINUO", "P_CO_RICOS_PLAFOND", "P_RICOSTRUISCI_CONTRIB",
    "P_GEN_CAMPI_LIBERI_CO_CONTROP_PAR", "P_COMMESSE_CREA_MOV_RETTIFICHE",
};

struct ProcedureRegistry {
    std::mutex m;
    std::map<std::string, Procedure> procs;
    ProcedureRegistry() {
        for (const char* name : kSuiteProcedures) {
            std::string n = name;
            procs[n] = [n](Connection& c, std::span<const Variant> values) {
                std::string text = n + "(";
                for (size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + traced(values[i]);
                writeTrace(c, text + ")");
            };
        }
    }
};
ProcedureRegistry& procedures() {
    static ProcedureRegistry r;
    return r;
}

std::string lookUpUser(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name) return pw->pw_name;
    const char* u = std::getenv("USER");
    return u ? u : "";
}

// The effective user's name, looked up again only when the user id changes:
// the look-up reads the user database.
std::string processUser() {
    static std::mutex m;
    static uid_t known = static_cast<uid_t>(-1);
    static std::string name;
    const uid_t now = ::geteuid();
    std::lock_guard lock(m);
    if (now != known || name.empty()) {
        name = lookUpUser(now);
        known = now;
    }
    return name;
}

// The user a trace line names: the one the suite works as (ORV_UTENTE, as the
// system information takes it), else the process's own.
std::string traceUser() {
    if (const char* u = std::getenv("ORV_UTENTE"); u && *u) return u;
    return processUser();
}

}  // namespace

void registerProcedure(std::string name, Procedure body) {
    auto& r = procedures();
    std::lock_guard lock(r.m);
    r.procs[upper(name)] = std::move(body);
}

const Procedure* findProcedure(std::string_view name) {
    auto& r = procedures();
    std::lock_guard lock(r.m);
    auto it = r.procs.find(upper(name));
    return it == r.procs.end() ? nullptr : &it->second;  // entries are never removed
}

void writeTrace(Connection& c, std::string_view text) {
    // The columns of SY_TRACE by their role: the first date column is the time,
    // the text column naming the user is the user, the widest other text column the line.
    std::string when = "dat_trace", who = "cod_utente", what = "des_trace";
    int32_t width = 0;
    if (const auto* tab = findTable("SY_TRACE")) {
        bool timeSeen = false, userSeen = false, textSeen = false;
        for (const auto& col : tab->columns) {
            if (col.type.kind == ValueKind::Date && !timeSeen) {
                when = col.name;
                timeSeen = true;
            } else if (col.type.kind == ValueKind::Text && !userSeen && col.name.find("utente") != std::string::npos) {
                who = col.name;
                userSeen = true;
            } else if (col.type.kind == ValueKind::Text && !col.key &&
                       (!textSeen || (width != 0 && (col.type.width == 0 || col.type.width > width)))) {
                what = col.name;
                width = col.type.width;
                textSeen = true;
            }
        }
    }
    std::string t(text);
    if (width > 0) t = vb::Left(t, width);  // a trace line longer than its column is cut to fit rather than lost
    Variant values[] = {Variant(vb::Now()), Variant(traceUser()), Variant(t)};
    c.execute("INSERT INTO SY_TRACE (" + when + ", " + who + ", " + what + ") VALUES (?, ?, ?)", values);
}

}  // namespace orv::db
