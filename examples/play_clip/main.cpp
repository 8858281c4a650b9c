// Imports a character and a BVH clip, puts the clip's motion on the
// character and plays it at a fixed step of 1/60 s, printing where a few
// joints stand.
//
// usage: play_clip MODEL.ms3d CLIP.bvh [FRAMES]
#include <cstdio>
#include <cstdlib>

#include <zelvans/animation.h>
#include <zelvans/file_import.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: play_clip MODEL.ms3d CLIP.bvh [FRAMES]\n");
        return 2;
    }
    const int frames = argc > 3 ? std::atoi(argv[3]) : 30;

    CZelvansWorld* world = nullptr;
    if (ZelvansStartup(&world) != ZELVANS_OK) return 1;

    // The model keeps its own size (height 0); its own first animation is current.
    CZelvansModelAnimated* model = nullptr;
    const char* reason = nullptr;
    if (ZelvansImportFile(world, argv[1], 0.0f, &model, &reason) != ZELVANS_OK) {
        std::fprintf(stderr, "play_clip: %s: %s\n", argv[1], reason);
        return 1;
    }
    // The clip's skeleton and motion onto the same model: joints of the same
    // names take the clip's motion; the motion becomes a new animation.
    const unsigned before = model->numAnimations;
    if (world->AddSkeletonAnimation(argv[2], SKELETON_FILE_BVH, model->name, 1) != ZELVANS_OK ||
        model->numAnimations == before) {
        std::fprintf(stderr, "play_clip: cannot put the motion of %s on %s\n", argv[2], model->name);
        return 1;
    }
    unsigned clip = 0;
    while (clip < MAX_ANIMATIONS && model->animations[clip] != nullptr) ++clip;
    clip -= 1;  // the clip is in the last slot filled

    const char* names[] = {"hips", "head", "r_hand", "l_foot"};
    unsigned char joints[4];
    for (int i = 0; i < 4; ++i) joints[i] = model->FindJoint(names[i]);

    std::printf("%s: %u joints; clip %s, %.0f ms\n", model->name, model->numJoints, argv[2],
                static_cast<double>(model->animations[clip]->duration));
    std::printf("frame   time ms  joint      x        y        z   (model space)\n");
    for (int frame = 0; frame < frames; ++frame) {
        const float time = static_cast<float>(frame) * 1000.0f / 60.0f;
        zelvans::PoseAnimationAt(*model, clip, time);
        for (int i = 0; i < 4; ++i) {
            if (joints[i] == NO_INDEX) continue;
            // A posed joint's position is the translation of its finalMatrix.
            const float* m = model->joints[joints[i]]->finalMatrix.m;
            std::printf("%5d %9.1f  %-8s %8.3f %8.3f %8.3f\n", frame, static_cast<double>(time), names[i],
                        static_cast<double>(m[12]), static_cast<double>(m[13]), static_cast<double>(m[14]));
        }
    }
    ZelvansShutdown();
    return 0;
}
