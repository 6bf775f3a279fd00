// ORVClient.clsUtilitaStampe, the suite's printing utilities, as far as the
// report engine is outside this system: a report is the listing of what its
// run was given (the report's name and title, the where clause, each formula
// as "name = value"), written as a PDF document (cairo, one A4 page after
// another) and as plain text beside it, in the report folder (ORV_REPORT_DIR,
// default $XDG_DATA_HOME/orv/reports, else ~/.local/share/orv/reports) under the report's name and the run's number. A report
// name that is empty or could leave the folder is refused with error 5.
// Phase 0 (PreparaStampa) takes the printer of the run options and lets the run
// go on; a preview (EseguiStampaReport) opens no window headless and says so in
// a notice, as a written report names its file in one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace orv::print {

struct Report {
    std::string name, title;
    std::vector<std::string> lines;
};

// The folder reports go to.
std::filesystem::path reportFolder();
// The report's file path without extension: folder / "<name>-<run>". Error 5 for a bad name.
std::filesystem::path reportPath(const std::string& name, int32_t run);
// The report as text: the title, the name, then one line each.
std::string reportText(const Report& r);
// Writes path.pdf and path.txt; the PDF's path. Raises when the files cannot be written.
std::filesystem::path writeReport(const Report& r, const std::filesystem::path& path);

// The report of a run from the job's arguments (run options, formulas, where
// clause), written under the run's number; the PDF's path.
std::filesystem::path printRun(const Variant& opzioni, const Variant& formule, const Variant& where);

class clsUtilitaStampe final : public DispatchObject<clsUtilitaStampe, IDispatch> {
public:
    static const ClassInfo& classInfo();
    Variant libraries = Variant::nothing();
};

}  // namespace orv::print
