// Runs `orvhost import` over generated subject documents in a child process and
// reports its wall time and peak resident memory, for the import benchmark and
// the import's memory check. The documents get short relative names and the
// child runs in their folder, so that the command line stays small; the same
// command line over names of documents that are not there measures what the
// command line alone costs.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orv::test {

struct ImportRun {
    int rc = -1;
    double seconds = 0;
    long peakKb = 0;  // the child's peak resident set
};

// The record document of generated subject `i`, of code `code`.
inline std::string subjectDocument(const std::string& code, int i) {
    return "<Record operation=\"UpdateInsert\"><CA_ANAGRAFICHE><cod_anagra>" + code + "</cod_anagra><des_ragsoc>Soggetto " +
           std::to_string(i) +
           "</des_ragsoc><cod_naz>IT</cod_naz><flg_pers_fis>0</flg_pers_fis><des_indir_res>Via Roma " +
           std::to_string(i) +
           "</des_indir_res><des_localita_res>Milano</des_localita_res><cod_cap_res>20121</cod_cap_res>"
           "<sig_prov_res>MI</sig_prov_res></CA_ANAGRAFICHE></Record>";
}

// Writes documents "d/00000.xml" … under `folder`, one subject each, with
// codes from `firstCode`; the names, relative to `folder`.
inline std::vector<std::string> writeSubjectDocuments(const std::filesystem::path& folder, int count,
                                                      int firstCode = 200000) {
    std::filesystem::create_directories(folder / "d");
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "d/%05d.xml", i);
        std::ofstream(folder / name) << subjectDocument(std::to_string(firstCode + i), i);
        names.emplace_back(name);
    }
    return names;
}

// The same number of names, of the same length, of documents that are not there.
inline std::vector<std::string> absentNames(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& n : names) out.push_back("x" + n.substr(1));
    return out;
}

// Runs `exe ARGS…` in `folder`, its output discarded; `env` pairs are set in
// the child only.
inline ImportRun runOrvhost(const std::filesystem::path& exe, const std::filesystem::path& folder,
                            const std::vector<std::string>& args,
                            const std::vector<std::pair<std::string, std::string>>& env = {}) {
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ImportRun r;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKb = usage.ru_maxrss;
    return r;
}

// Runs `exe import NAMES…` in `folder`.
inline ImportRun runImport(const std::filesystem::path& exe, const std::filesystem::path& folder,
                           const std::vector<std::string>& names,
                           const std::vector<std::pair<std::string, std::string>>& env = {}) {
    std::vector<std::string> args{"import"};
    args.insert(args.end(), names.begin(), names.end());
    return runOrvhost(exe, folder, args, env);
}

}  // namespace orv::test
