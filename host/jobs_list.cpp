// orvhost jobs --list: the jobs of the company database's queue as a user
// reads them, oldest first: each job's state in words, its menu entry (with
// its description when the menu has it), class, company and user, when it
// was queued, scheduled and ended (local time), its runs, its outcome, the
// phases its status records name, and the controls and parameters it was
// queued with (those with a value). The database is opened read-only.
#include "host/jobs_list.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

#include "host/command.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/background/schedule_time.h"
#include "suite/db/engine.h"
#include "suite/interfaces/job_status.h"

namespace orv::host {

namespace {
namespace listing {

// The queue's states (SY_CODA_ELAB.ind_stato) in words.
struct StateWord {
    std::string_view code, word;
};
constexpr StateWord kStates[] = {
    {"Q", "queued"},
    {"R", "running"},
    {"P", "running: its work is committed, its report is still to print"},
    {"D", "done"},
    {"F", "failed"},
};

// The phases of the status records (SY_STATO_ELAB), in words.
struct PhaseWord {
    JobStatus status;
    std::string_view word;
};
constexpr PhaseWord kPhases[] = {
    {JobStatus::Queued, "queued"},
    {JobStatus::Reloaded, "reloaded by the server"},
    {JobStatus::Validated, "validated"},
    {JobStatus::MultiCompany, "multi-company run"},
    {JobStatus::WhereClause, "selection"},
    {JobStatus::Formulas, "formulas"},
    {JobStatus::Run, "run"},
    {JobStatus::Printed, "printed"},
    {JobStatus::NotPrinted, "not printed"},
    {JobStatus::Ended, "ended"},
    {JobStatus::ClosedWithErrors, "closed with errors"},
};

std::string stateWord(const std::string& code) {
    for (const StateWord& s : kStates)
        if (s.code == code) return std::string(s.word);
    return "in the unknown state " + code;
}

std::string phaseWord(const std::string& first, const std::string& second) {
    for (const PhaseWord& p : kPhases)
        if (const JobStatusCodes c = statusCodes(p.status); c.first == first && c.second == second)
            return std::string(p.word);
    return "phase " + first + "/" + second;
}

std::string text(const Variant& v) { return v.isNull() || v.isEmpty() ? std::string() : vb::Trim(vb::CStr(v)); }

std::string timeText(const Variant& local) {
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", vb::Year(local), vb::Month(local), vb::Day(local),
                  vb::Hour(local), vb::Minute(local), vb::Second(local));
    return out;
}

// "key=value" of each entry of a bag's XML form whose value is neither empty
// nor "0", with the entry's description when it has one ("P1 (Da azienda)=000001").
std::vector<std::string> bagValues(const std::string& bagXml) {
    std::vector<std::string> out;
    if (bagXml.empty()) return out;
    Ref<xml::DomDocument> doc = xml::DomDocument::create();
    if (!doc->loadXML(bagXml)) return {"(unreadable: " + doc->parseError().reason + ")"};
    for (const xml::Node& n : doc->documentElement().childNodes()) {
        if (n.nodeType() != xml::NodeType::Element || n.nodeName() != "Parametro") continue;
        const std::string value = n.text();
        if (value.empty() || value == "0") continue;
        const std::string key = text(n.getAttribute("Chiave")), what = text(n.getAttribute("Descrizione"));
        out.push_back(key + (what.empty() || what == key ? "" : " (" + what + ")") + "=" + value);
    }
    return out;
}

// What a job was queued with, from its stored options: the options' job data
// is a bag whose "Controlli" and "Parametri" are bags in their turn.
struct Queued {
    std::vector<std::string> controls, parameters;
    std::string problem;
};

Queued queuedWith(const std::string& opzioni) {
    Queued q;
    if (opzioni.empty()) return q;
    try {
        Variant options = createComponent("ORVSystem.clsElabOpzioni");
        std::array<Variant, 1> text1{Variant(opzioni)};
        call(options, "ImpostaDaXml", text1);
        const std::string data = text(getProperty(options, "DatiElaborazione"));
        if (data.empty()) return q;
        Variant job = createComponent("ORVObjectParam.clsParametriManager");
        std::array<Variant, 1> text2{Variant(data)};
        call(job, "ImpostaDaXml", text2);
        auto entry = [&](const char* key) {
            std::array<Variant, 1> k{Variant(key)};
            return vb::CBool(call(job, "Esiste", k)) ? text(call(job, "Valore", k)) : std::string();
        };
        q.controls = bagValues(entry("Controlli"));
        q.parameters = bagValues(entry("Parametri"));
    } catch (const ComError& e) {
        q.problem = e.description();
    }
    return q;
}

// The company of a job's stored system information.
std::string companyOf(const std::string& infoXml) {
    if (infoXml.empty()) return {};
    try {
        Variant info = createComponent("ORVSystem.clsInfoSystem");
        std::array<Variant, 1> xml{Variant(infoXml)};
        call(info, "ImpostaDaXml", xml);
        return text(getProperty(info, "CodAzienda"));
    } catch (const ComError& e) {
        return "(unreadable: " + e.description() + ")";
    }
}

// The descriptions of the menu's sub-items; none when the database has no menu.
std::map<std::string, std::string> menuEntries(db::Connection& c) {
    std::map<std::string, std::string> out;
    try {
        auto rows = c.query("SELECT cod_subvoce, des_subvoce FROM SY_SUBVOCE", {});
        while (rows->next()) out[text(rows->value(0))] = text(rows->value(1));
    } catch (const ComError&) {  // the jobs are listed without the menu's words
    }
    return out;
}

// The phases of each job's status records, in the order recorded.
std::map<int32_t, std::vector<std::string>> phasesOf(db::Connection& c) {
    std::map<int32_t, std::vector<std::string>> out;
    auto rows = c.query("SELECT prg_elab, cod_stato1, cod_stato2, des_stato FROM SY_STATO_ELAB ORDER BY prg_stato", {});
    while (rows->next()) {
        std::string phase = phaseWord(text(rows->value(1)), text(rows->value(2)));
        if (const std::string why = text(rows->value(3)); !why.empty()) phase += " (" + why + ")";
        out[vb::CLng(rows->value(0))].push_back(std::move(phase));
    }
    return out;
}

std::string joined(const std::vector<std::string>& items, std::string_view between) {
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : std::string(between)) + i;
    return out;
}

}  // namespace listing
}  // namespace

int listJobs(std::ostream& out) {
    using namespace listing;
    requireDatabase();
    openDatabaseReadOnly();
    auto conn = db::connect(db::databaseSetting());
    const auto menu = menuEntries(*conn);
    const auto phases = phasesOf(*conn);
    auto rows = conn->query("SELECT prg_elab, ind_stato, cod_classe_elabora, cod_subvoce, cod_utente, cod_worker, "
                            "num_tentativi, dat_accodata, dat_pianificata, dat_fine, des_esito, des_opzioni, "
                            "des_infosystem FROM SY_CODA_ELAB ORDER BY prg_elab",
                            {});
    std::map<std::string, int> counts;
    auto line = [&](std::string_view word, const std::string& value) {
        if (!value.empty()) out << detailLine(word, value, 14);
    };
    while (rows->next()) {
        const int32_t id = vb::CLng(rows->value(0));
        const std::string state = text(rows->value(1));
        ++counts[state];
        std::string words = stateWord(state);
        const Variant scheduled = rows->value(8);
        if (state == "Q" && !scheduled.isNull())
            words += ", scheduled for " + timeText(Variant(background::localOfUtc(vb::CDate(scheduled))));
        if ((state == "R" || state == "P") && !text(rows->value(5)).empty()) words += " on " + text(rows->value(5));
        out << "job " << id << ": " << words << "\n";
        const std::string subvoce = text(rows->value(3));
        const auto entry = menu.find(subvoce);
        line("form", subvoce + (entry == menu.end() || entry->second.empty() ? "" : " (" + entry->second + ")"));
        line("class", text(rows->value(2)));
        line("company", companyOf(text(rows->value(12))));
        line("user", text(rows->value(4)));
        if (!rows->value(7).isNull()) line("queued", timeText(rows->value(7)));
        if (!rows->value(9).isNull()) line("ended", timeText(rows->value(9)));
        line("runs", std::to_string(rows->value(6).isNull() ? 0 : vb::CLng(rows->value(6))));
        line("outcome", text(rows->value(10)));
        if (const auto p = phases.find(id); p != phases.end()) line("phases", joined(p->second, ", "));
        const Queued q = queuedWith(text(rows->value(11)));
        line("controls", joined(q.controls, " "));
        line("parameters", joined(q.parameters, " "));
        line("options", q.problem.empty() ? std::string() : "unreadable: " + q.problem);
    }
    out << "jobs: " << counts["Q"] << " queued, " << counts["R"] + counts["P"] << " running, " << counts["D"]
        << " done, " << counts["F"] << " failed\n";
    return kExitOk;
}

}  // namespace orv::host
