/*
 * Turns a run's options, formulas and filter into a short list of text lines and saves it twice,
 * as a paged PDF and as plain text. printRun is the whole path: reportOf collects the lines,
 * reportPath builds a file stem from the report name and run number, writeReport writes both
 * files, and a notice gives the PDF's path. Errors are raised before the notice, so the notice
 * appears only once both writes have passed their checks. classInfo offers this path to late-bound
 * callers as StampaReport.
 */
#include "suite/print/report_printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"

namespace orv::print {

namespace {
constexpr const char* kSource = "ORVClient.clsUtilitaStampe";
// A4 in points, margins and line height.
constexpr double kWidth = 595.0, kHeight = 842.0, kMargin = 56.0, kLine = 14.0;

// An object argument that is Nothing counts as empty text and is not converted.
std::string textOf(const Variant& v) { return v.isNothing() ? std::string() : vb::textOf(v); }

// Anything that is not an array, or an array not yet dimensioned, gives an empty list, so an
// omitted formulas argument needs no test in reportOf.
std::vector<Variant> itemsOf(const Variant& v) {
    const Variant& d = v.deref();
    if (!d.isArray() || !d.asArray().allocated()) return {};
    return d.asArray().data();
}

// Lets a unique_ptr release the surface when an error is raised too. Cairo reports a failed
// creation through the status of the surface and not by a null pointer, so a failed one is also
// released here.
struct SurfaceClose {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextClose {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// The report of one run from the job's arguments.
Report reportOf(const Variant& opzioni, const Variant& formule, const Variant& where) {
    Report r;
    r.name = textOf(getProperty(opzioni, "NomeReport"));
    r.title = textOf(getProperty(opzioni, "DesQueryUte"));
    // Without a description the report name also serves as title, and so appears on both heading
    // lines.
    if (r.title.empty()) r.title = r.name;
    r.lines.push_back("Sottovoce: " + textOf(getProperty(opzioni, "CodiceSubvoce")));
    const std::string w = textOf(where);
    if (!w.empty()) {
        const SafeArray parts = vb::Split(w, "\n");
        // The filter gives one report line per text line, with the label on the first only: "A=1"
        // and "B=2" become "Where: A=1" and "  B=2".
        for (size_t i = 0; i < parts.size(); ++i)
            r.lines.push_back((i ? "  " : "Where: ") + vb::Trim(vb::CStr(parts.at(static_cast<int32_t>(i)))));
    }
    for (const Variant& f : itemsOf(formule)) {
        // An element that is not an object has no Name or Value to read and is passed over.
        if (!f.holdsObject()) continue;
        r.lines.push_back(textOf(getProperty(f, "Name")) + " = " + textOf(getProperty(f, "Value")));
    }
    return r;
}
}  // namespace

// The first variable that is set and not empty decides: ORV_REPORT_DIR as it stands, then
// XDG_DATA_HOME and HOME with the application's subfolders. With none of them the folder is
// "reports" under the current directory.
std::filesystem::path reportFolder() {
    const char* dir = std::getenv("ORV_REPORT_DIR");
    if (dir && *dir) return std::filesystem::path(dir);
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::filesystem::path(data) / "orv" / "reports";
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) / ".local" / "share" / "orv" / "reports" : std::filesystem::path("reports");
}

// Gives a path without extension; writeReport adds one for each of its files. "vendite.rpt" with
// run 12 becomes "vendite-12" in the report folder, and printing the same name and run again
// overwrites those files.
std::filesystem::path reportPath(const std::string& name, int32_t run) {
    std::string stem = name;
    // Only the last extension goes, and a dot in first position is kept, so that a name such as
    // ".rpt" does not become empty.
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    // The name comes from the menu entry: it may not name another folder.
    if (stem.empty() || stem.find_first_of("/\\") != std::string::npos || stem.find("..") != std::string::npos ||
        stem.find('\0') != std::string::npos)
        throw vbError(vberr::InvalidCall, "il nome del report \"" + name + "\" non puo' essere il nome di un file", kSource);
    return reportFolder() / (stem + "-" + std::to_string(run));
}

// Same content and order as the PDF: title, name, then the lines.
std::string reportText(const Report& r) {
    std::string out = r.title + "\n" + r.name + "\n";
    for (const std::string& l : r.lines) out += l + "\n";
    return out;
}

std::filesystem::path writeReport(const Report& r, const std::filesystem::path& path) {
    // A bare file name has an empty parent, which create_directories does not accept, so the
    // current directory stands in for it.
    std::filesystem::create_directories(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
    std::filesystem::path pdf = path;
    // The extension is appended, not replaced: for the stem "v1.2-7", replace_extension would take
    // ".2-7" as the extension and lose the run number.
    pdf += ".pdf";
    std::filesystem::path txt = path;
    txt += ".txt";
    {
        std::unique_ptr<cairo_surface_t, SurfaceClose> surface(cairo_pdf_surface_create(pdf.c_str(), kWidth, kHeight));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw vbError(vberr::InvalidCall, "impossibile scrivere il report " + pdf.string(), kSource);
        std::unique_ptr<cairo_t, ContextClose> cr(cairo_create(surface.get()));
        cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        double y = kMargin;
        auto line = [&](const std::string& t, double size) {
            // The test comes before drawing, so a new page starts only when there is a line to put
            // on it. The limit is 842 - 56 = 786: after the heading the lines start at 97 in steps
            // of 14, so 50 fit on the first page (the last at 783) and the next one starts at 56
            // on a new page.
            if (y > kHeight - kMargin) {
                cairo_show_page(cr.get());
                y = kMargin;
            }
            cairo_set_font_size(cr.get(), size);
            cairo_move_to(cr.get(), kMargin, y);
            // Lines are not wrapped: text wider than the page runs past its edge.
            cairo_show_text(cr.get(), t.c_str());
            y += size + 4;
        };
        line(r.title, 16);
        line(r.name, 10);
        // Half a line of space sets the heading apart from the body.
        y += kLine / 2;
        for (const std::string& l : r.lines) line(l, 10);
        // Ends the last page; the break inside line closes only the pages before it.
        cairo_show_page(cr.get());
        // The context holds a reference to the surface, so it is released before the surface is
        // finished.
        cr.reset();
        cairo_surface_finish(surface.get());
        // Finishing writes out what is left of the PDF, so the status is read again: a write error
        // may show up only now.
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw vbError(vberr::InvalidCall, "impossibile scrivere il report " + pdf.string(), kSource);
    }
    // The font caches are dropped after each report: reports are few, and a
    // process that prints one keeps nothing of it.
    cairo_debug_reset_static_data();
    // Comes after cairo's own reset, because cairo's cached fonts rest on fontconfig data. Both
    // calls need the surface and context to be gone already, which the end of the block above
    // ensures.
    FcFini();
    std::ofstream out(txt, std::ios::binary | std::ios::trunc);
    out << reportText(r);
    if (!out) throw vbError(vberr::InvalidCall, "impossibile scrivere il report " + txt.string(), kSource);
    return pdf;
}

std::filesystem::path printRun(const Variant& opzioni, const Variant& formule, const Variant& where) {
    const Report r = reportOf(opzioni, formule, where);
    // The run number is converted with CLng, so a value that is not numeric raises before any file
    // is created.
    const std::filesystem::path pdf = writeReport(r, reportPath(r.name, vb::CLng(getProperty(opzioni, "IdElaborazione"))));
    forms::Notice("Stampa salvata in " + pdf.string() + ".", r.title);
    return pdf;
}

const ClassInfo& clsUtilitaStampe::classInfo() {
    using T = clsUtilitaStampe;
    using VT = VarType;
    static const ClassInfo info =
        Members<T>("clsUtilitaStampe", "ORVClient.clsUtilitaStampe", guid("{C4E1A7B2-6D3F-4E58-9A10-7B2C3D4E5F61}"),
                   guid("{C4E1A7B2-6D3F-4E58-9A10-7B2C3D4E5F62}"))
            .method("Inizializza", {byRefParam("a_objLibraries")}, VT::Empty,
                    [](T& o, CallArgs& a) {
                        // Stores the object itself and not a reference to the caller's variable,
                        // which may not outlive the call.
                        o.libraries = a[0].deref();
                        return Variant();
                    })
            // Phase 0: printer and tray come from the run options; nothing to prepare here.
            .method("PreparaStampa",
                    {byRefParam("a_objElabOpzioni"), optByRefParam("a_rsDati"), optParam("a_lngPrimo"),
                     optByRefParam("a_objInfoSystem"), optParam("a_lngSecondo")},
                    VT::Boolean,
                    [](T&, CallArgs& a) { return Variant(a[0].holdsObject()); })
            // The preview of a run in the window: the job's print phase wrote the report; a
            // headless session has no preview window to open, so nothing joins the previews.
            .method("EseguiStampaReport",
                    {optParam("a1"), optParam("a2"), optParam("a3"), optParam("a4"), optParam("a5"), optByRefParam("a6"),
                     optParam("a7"), optParam("a8"), optByRefParam("a9"), optByRefParam("a10"), optByRefParam("a11"),
                     optByRefParam("a12"), optParam("a13"), optParam("a14"), optParam("a15"), optByRefParam("a16")},
                    VT::Boolean, [](T&, CallArgs&) {
                        // The sixteen arguments are accepted but not read, and the answer is True
                        // whatever they hold.
                        forms::NotAvailable("Anteprima di stampa");
                        return Variant(true);
                    })
            // The report of a run: its PDF's path.
            .method("StampaReport",
                    {byRefParam("a_objElabOpzioni"), optByRefParam("a_colFormule"), optByRefParam("a_colParametri"),
                     optParam("a_strWhere", VT::String, Variant(""))},
                    VT::String,
                    [](T&, CallArgs& a) { return Variant(printRun(a[0], a.given(1) ? a[1] : Variant(), a[3]).string()); })
            .build();
    return info;
}

}  // namespace orv::print
