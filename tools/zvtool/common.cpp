#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <zelvans/model.h>
#include <zelvans/world.h>

#include "zvtool.h"

namespace zvtool {

int Error(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "zvtool: %s: %s\n", file.c_str(), reason.c_str());
    return kError;
}

std::string Extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

std::string Stem(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string Unreadable(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return std::string("cannot open: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string("cannot open: ") + std::strerror(errno);
    std::fclose(f);
    return "";
}

namespace {

CZelvansModelAnimated* Newest(CZelvansWorld* world) {
    if (world->numModels == 0) return nullptr;
    CZelvansModel* m = world->models[world->numModels - 1];
    return m->kind == MODEL_KIND_ANIMATED ? static_cast<CZelvansModelAnimated*>(m) : nullptr;
}

}  // namespace

CZelvansModelAnimated* Import(CZelvansWorld* world, const std::string& file, float height, std::string& reason) {
    reason = Unreadable(file);
    if (!reason.empty()) return nullptr;
    const std::string ext = Extension(file);
    const char* path = file.c_str();
    if (ext == "zvm") {
        CZelvansModel* model = nullptr;
        if (world->LoadModel(path, &model, 0) != 0) {
            reason = "not a valid model file (.zvm)";
            return nullptr;
        }
    } else if (ext == "ms3d") {
        if (height <= 0.0f) {
            // Import once to learn the file's own height, so the model keeps its size.
            if (world->AddMilkShapeModel(path, 1.0f) != 0) {
                reason = "not a MilkShape 3D version 4 file";
                return nullptr;
            }
            CZelvansModelAnimated* probe = Newest(world);
            height = probe && probe->scale > 0.0f ? 1.0f / probe->scale : 1.0f;
            world->DeleteModel(probe ? probe->name : "");
        }
        if (world->AddMilkShapeModel(path, height) != 0) {
            reason = "not a MilkShape 3D version 4 file";
            return nullptr;
        }
    } else if (ext == "bvh") {
        const unsigned before = world->numModels;
        if (world->AddSkeletonAnimation(path, 0xF0000000u, nullptr, 1) != 0 || world->numModels == before) {
            reason = "cannot import the BVH file";
            return nullptr;
        }
        if (Newest(world) && Newest(world)->numJoints == 0) {
            reason = "no HIERARCHY with joints in the BVH file";
            return nullptr;
        }
    } else if (ext == "3ds") {
        if (world->Add3DSModel(path, 0.0f) != 0) {
            reason = "not a readable 3D Studio file";
            return nullptr;
        }
    } else {
        reason = "unknown file kind '." + ext + "' (expected .zvm, .ms3d, .bvh or .3ds)";
        return nullptr;
    }
    CZelvansModelAnimated* model = Newest(world);
    if (!model) reason = "the file holds no animated model";
    return model;
}

}  // namespace zvtool
