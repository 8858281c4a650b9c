#include "textures.h"

#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <dirent.h>
#endif

#include <zelvans/model.h>
#include <zelvans/overlay2d.h>
#include <zelvans/world.h>

#include "gl.h"
#include "image.h"
#include "names.h"

namespace zelvaner {
namespace {

constexpr std::int32_t kNoTexture = -1;
constexpr std::size_t kTextureFileField = 260;
// Longest path the directory fallback forms (the file field's 259 characters).
constexpr std::size_t kMaxFallbackPath = kTextureFileField - 1;

struct TableEntry {
    const char* file;  // a material's textureFile
    GLuint texture;
};

bool FileIsEmpty(const Material& material) {
    return material.textureFile[0] == '\0';
}

bool SameFile(const char* a, const char* b) {
    for (std::size_t i = 0; i < kTextureFileField; ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
        if (a[i] == '\0') return true;
    }
    return true;
}

TableEntry* Find(std::vector<TableEntry>& table, const char* file) {
    for (TableEntry& entry : table) {
        if (SameFile(entry.file, file)) return &entry;
    }
    return nullptr;
}

// Distinct names are all kept: a world may name more than a fixed table would
// hold, and each deserves its texture.
void Collect(std::vector<TableEntry>& table, const Material& material) {
    if (FileIsEmpty(material) || Find(table, material.textureFile)) return;
    table.push_back(TableEntry{material.textureFile, 0});
}

void Assign(std::vector<TableEntry>& table, Material& material) {
    const TableEntry* entry = FileIsEmpty(material) ? nullptr : Find(table, material.textureFile);
    material.textureId = entry ? static_cast<std::int32_t>(entry->texture) : kNoTexture;
}

void DeleteTexture(const Material& material) {
    if (material.textureId == kNoTexture || material.textureId == 0) return;
    const GLuint name = static_cast<GLuint>(material.textureId);
    glDeleteTextures(1, &name);
}

// The file field is not trusted to hold its terminator.
std::string BoundedFile(const char* file) {
    std::size_t length = 0;
    while (length < kTextureFileField && file[length] != '\0') ++length;
    return std::string(file, length);
}

// Models come from systems whose file names ignore case: a material may name
// "PHALANX.BMP" for the file phalanx.bmp. Failing the exact name, the first
// entry of the file's folder whose name matches ignoring the case of A to Z;
// "" when none does. (Windows' own file names already ignore case.)
std::string SameNameIgnoringCase(const std::string& path) {
#if defined(_WIN32)
    (void)path;
    return std::string();
#else
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string found;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = readdir(dir)) {
        if (std::strlen(entry->d_name) == name.size() && SameFile(entry->d_name, name.c_str())) {
            found = (slash == std::string::npos ? std::string() : folder) + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
#endif
}

bool ReadImage(const std::string& path, RgbImage& image) {
    if (CanOpenForReading(path)) return ReadImageFile(path, image);
    const std::string other = SameNameIgnoringCase(path);
    return !other.empty() && ReadImageFile(other, image);
}

bool EndsWithSeparator(const std::string& folder) {
    const char last = folder.back();
#if defined(_WIN32)
    return last == '/' || last == '\\' || last == ':';
#else
    return last == '/';
#endif
}

// The folder and the base name with one separator between them, whether or
// not the host ended the folder with one.
std::string JoinPath(const char* directory, const char* name) {
    std::string path(directory);
    if (!path.empty() && !EndsWithSeparator(path)) path += '/';
    return path + name;
}

GLuint Upload(const RgbImage& image) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are tightly packed; with the default alignment of 4, a width whose
    // row is not a multiple of 4 bytes would make OpenGL read past the pixels.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image.pixels.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return id;
}

}  // namespace

const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') base = p + 1;
    }
    return base;
}

std::uint32_t LoadTexture(const char* file, const char* directory) {
    if (!file) return 0;
    RgbImage image;
    const std::string path = BoundedFile(file);
    bool loaded = ReadImage(path, image);
    if (!loaded && directory) {
        const std::string fallback = JoinPath(directory, BaseName(path.c_str()));
        if (fallback.size() <= kMaxFallbackPath) loaded = ReadImage(fallback, image);
    }
    if (!loaded || !image.pixels) return 0;
    return Upload(image);
}

unsigned LoadAllTextures(CZelvansWorld& world, const char* directory) {
    std::vector<TableEntry> table;
    const unsigned models = world.numModels < MAX_MODELS ? world.numModels : MAX_MODELS;
    for (unsigned i = 0; i < models; ++i) {
        CZelvansModel* model = world.models[i];
        if (!model || !model->materials) continue;
        for (unsigned k = 0; k < model->numMaterials; ++k) {
            DeleteTexture(model->materials[k]);
            Collect(table, model->materials[k]);
        }
    }
    const unsigned objects =
        world.numTwoDObjects < MAX_TWOD_OBJECTS ? world.numTwoDObjects : MAX_TWOD_OBJECTS;
    for (unsigned i = 0; i < objects; ++i) {
        CZelvans2DObject* object = world.twoDObjects[i];
        if (!object || !object->textures) continue;
        for (unsigned k = 0; k < object->numTextures; ++k) {
            // Released as well, so that reloading does not leak them.
            DeleteTexture(object->textures[k]);
            Collect(table, object->textures[k]);
        }
    }
    unsigned missing = 0;
    for (TableEntry& entry : table) {
        entry.texture = LoadTexture(entry.file, directory);
        if (entry.texture == 0) ++missing;
    }
    for (unsigned i = 0; i < models; ++i) {
        CZelvansModel* model = world.models[i];
        if (!model || !model->materials) continue;
        for (unsigned k = 0; k < model->numMaterials; ++k) Assign(table, model->materials[k]);
    }
    for (unsigned i = 0; i < objects; ++i) {
        CZelvans2DObject* object = world.twoDObjects[i];
        if (!object || !object->textures) continue;
        for (unsigned k = 0; k < object->numTextures; ++k) Assign(table, object->textures[k]);
    }
    return missing;
}

}  // namespace zelvaner
