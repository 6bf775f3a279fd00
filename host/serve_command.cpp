// orvhost serve: shows the forms in a browser. It listens on 127.0.0.1 (port
// ORV_SERVE_PORT, default a free one), prints the page's address with the
// session token, and serves until SIGINT or SIGTERM. The menu is the rows of
// SY_SUBVOCE on whose code the user holds the read right (SY_ABILITAZIONI);
// opening one creates its user component by ProgID, as `orvhost form` does.
// Refusals and the forms' comings and goings go to standard error and SY_TRACE.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "host/command.h"
#include "host/session.h"
#include "host/component_start.h"
#include "host/form_input.h"
#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/display/server.h"

namespace orv::host {

namespace {

constexpr const char* kTracePrefix = "orvhost serve: ";

// The company database as the menu uses it, on the forms' thread, and the
// trace, on the display server's writer thread (a transaction of its own).
struct Company {
    bool usable = (requireDatabase(), true);  // first: nothing is created before the check
    Variant tr = createComponent("ORVTransazione.clsTransazione");
    Variant info = sessionInfo(tr);
    Variant db = createComponent("ORVDB.clsDB");
    Variant rights = createComponent("ORVProfiliUtenti.clsProfiliUtenti");
    Variant traceTr = createComponent("ORVTransazione.clsTransazione");
    Variant traceDb = createComponent("ORVDB.clsDB");

    std::vector<display::MenuItem> menu() {
        std::vector<Variant> a{Variant::byRef(tr),
                               Variant("SELECT cod_subvoce, des_subvoce, cod_userservice FROM SY_SUBVOCE "
                                       "WHERE cod_userservice IS NOT NULL ORDER BY cod_voce, cod_subvoce"),
                               Variant::missing()};
        auto rs = call(db, "ApriRecordsetLettura", a).asObject<ado::Recordset>();
        std::vector<display::MenuItem> items;
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            auto text = [&](const char* column) {
                Variant v = rs->Fields(Variant(column)).Value();
                return v.isNull() ? std::string() : vb::Trim(vb::CStr(v));
            };
            display::MenuItem item{text("cod_subvoce"), text("des_subvoce"), text("cod_userservice")};
            if (item.progId.empty()) continue;
            std::vector<Variant> r{Variant::byRef(tr), Variant::byRef(info), Variant(item.code)};
            Variant granted = call(rights, "AbilitazioniUtente", r);
            if (getProperty(granted, "Lettura").asBool()) items.push_back(std::move(item));
        }
        return items;
    }

    void trace(const std::string& line) {
        std::cerr << (kTracePrefix + line + "\n");
        try {
            std::vector<Variant> a{Variant::byRef(traceTr), Variant(kTracePrefix + line), Variant("")};
            call(traceDb, "ScriviTrace", a);
        } catch (const ComError& e) {
            std::cerr << (kTracePrefix + std::string("the trace line was not written: ") + e.description() + "\n");
        }
    }
};

bool portSetting(uint16_t& port) {
    const char* text = std::getenv("ORV_SERVE_PORT");
    port = 0;
    if (!text || !*text) return true;
    const char* end = text + std::char_traits<char>::length(text);
    auto [at, ec] = std::from_chars(text, end, port);
    return ec == std::errc() && at == end;
}

int runServe(const Arguments& args) {
    const Command& self = *findCommand("serve");
    if (!args.empty()) return usageError(self, "it takes no arguments");
    uint16_t port = 0;
    if (!portSetting(port)) return usageError(self, "ORV_SERVE_PORT is not a port number (0 to 65535)");

    // The signals that end the server are taken by one thread that waits for them.
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    Company company;
    display::Host host;
    host.menu = [&] { return company.menu(); };
    host.open = [](const display::MenuItem& item) {
        display::Opened o;
        Variant object = createComponent(item.progId);
        if (object.isObject()) o.form = query<forms::Form>(object.asUnknown());
        if (!o.form && isUserComponent(object)) {
            Variant libraries;
            o.form = startUserComponent(object, item.progId, item.code, {}, libraries);
            o.keep.push_back(std::move(libraries));
        }
        o.keep.insert(o.keep.begin(), std::move(object));
        return o;
    };
    host.line = [](forms::FormSession& session, const std::string& line) { return FormInput(session).line(line); };
    host.trace = [&](const std::string& line) { company.trace(line); };
    display::Options options;
    options.port = port;
    // The trace's rows start with the command's name; the rest of the line keeps within the bound.
    options.tracedLine -= std::char_traits<char>::length(kTracePrefix);
    display::Server server(options, host);

    std::atomic<bool> done{false};
    std::thread watcher([&] {
        int got = 0;
        sigwait(&ending, &got);
        if (!done) std::cerr << "orvhost serve: stopping on signal " << got << "\n";
        server.stop();
    });
    struct Stop {
        std::atomic<bool>& done;
        std::thread& watcher;
        ~Stop() {
            done = true;
            pthread_kill(watcher.native_handle(), SIGTERM);  // ends the wait if no signal came
            watcher.join();
        }
    } stop{done, watcher};

    std::cout << "orvhost serve: " << server.url() << "\n" << std::flush;
    server.run();
    return kExitOk;
}

const bool serveAdded = addCommand({"serve", "serve",
                               "shows the forms in a browser: prints the page's address with its session token "
                               "(port from ORV_SERVE_PORT) and serves until interrupted",
                               &runServe, [] {
                                   return detailLine("(none)", "it takes no arguments; ORV_SERVE_PORT sets the port "
                                                               "(0 to 65535, default 0: a free one)");
                               }});

}  // namespace
}  // namespace orv::host
