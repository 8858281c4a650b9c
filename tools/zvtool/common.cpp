/*
 * Helpers shared by the zvtool commands: error reporting with the common exit code, the parts of a
 * file name, a readability test that tells folders from files, and model import that runs that
 * test first. Unreadable and Import both produce a reason text that callers pass on to Error.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <zelvans/file_import.h>

#include "zvtool.h"

namespace zvtool {

int Error(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "zvtool: %s: %s\n", file.c_str(), reason.c_str());
    return kError;
}

std::string Extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a folder, so "dir.v2/file" has no extension;
    // "Model.ZVM" gives "zvm".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    // ASCII only, as the engine compares names: no locale folds other letters.
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
}

std::string Stem(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot is part of the name, so ".hidden" stays whole; "a/b.tar.gz" gives "b.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string Unreadable(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::string("cannot open: ") + std::strerror(errno);
    // Opening a folder for reading can succeed, so the folder test comes before fopen.
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string("cannot open: ") + std::strerror(errno);
    std::fclose(f);
    return "";
}

CZelvansModelAnimated* Import(CZelvansWorld* world, const std::string& file, float height,
                              std::string& reason) {
    reason = Unreadable(file);
    if (!reason.empty()) return nullptr;
    CZelvansModelAnimated* model = nullptr;
    const char* why = "";
    // Callers test the returned pointer; reason is filled only when the import reports failure.
    if (ZelvansImportFile(world, file.c_str(), height, &model, &why) != ZELVANS_OK) reason = why;
    return model;
}

}  // namespace zvtool
