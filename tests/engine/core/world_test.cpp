/*
 * Checks the model table of CZelvansWorld. RegisterModel can make a timer named after the model,
 * add vertex and triangle totals, and widen the bounds. Registration fails with nothing changed
 * when the table is full. GetModel looks up names exactly and by model type, DeleteModel compacts
 * the table, and Compile unites the model boxes. Also tested are how NameModelFromPath turns a
 * path into a model name and how library startup and shutdown manage the world. A registered model
 * belongs to the world from then on.
 */
#include <gtest/gtest.h>
#include <zelvans/model.h>
#include <zelvans/timer.h>
#include <zelvans/world.h>

#include <cstring>
#include <string>

#include "fake_platform.h"
#include "world/registry.h"

namespace {

using zelvans::RegisterModel;
using zelvans::RegisterOptions;

// Only the counts are set and no vertex or triangle arrays are allocated. Registration with totals
// just sums these numbers.
CZelvansModelAnimated* NewAnimated(const char* name, std::uint32_t vertices = 0,
                                   std::uint32_t triangles = 0) {
    auto* model = new CZelvansModelAnimated();
    std::strncpy(model->name, name, 63);
    model->numVertices = vertices;
    model->numTriangles = triangles;
    return model;
}

class WorldTest : public ::testing::Test {
protected:
    // An ASSERT failure here returns from Add only, so the calling test keeps running.
    void Add(CZelvansModel* model, RegisterOptions options = {}) {
        ASSERT_EQ(RegisterModel(world, model, nullptr, options), ZELVANS_OK);
    }
    zelvans::testing::ScopedFakePlatform platform;
    CZelvansWorld world;
};

// A new world already has an empty timer list, zero bounds and null in every model slot.
TEST_F(WorldTest, StartsEmpty) {
    EXPECT_EQ(world.numModels, 0u);
    EXPECT_EQ(world.numCameras, 0u);
    EXPECT_EQ(world.animating, 0u);
    ASSERT_NE(world.timers, nullptr);
    EXPECT_EQ(world.timers->head, nullptr);
    EXPECT_EQ(world.timers->count, 0u);
    EXPECT_EQ(world.bounds.min.x, 0.0f);
    for (auto* m : world.models) EXPECT_EQ(m, nullptr);
}

// The timer option creates a timer named after the model, stores it through the given pointer and
// appends it to the world's list. The totals option adds 10 vertices and 4 triangles, and the
// compile option takes bounds max y of 2 from the model box.
TEST_F(WorldTest, RegisterWithTimerTotalsAndCompile) {
    auto* model = NewAnimated("hero", 10, 4);
    model->boundingBox.Set(Vector(-1, 0, -1, 0), Vector(1, 2, 1, 0));
    RegisterOptions all;
    all.timer = all.totals = all.compile = true;
    ASSERT_EQ(RegisterModel(world, model, &model->timer, all), ZELVANS_OK);
    ASSERT_NE(model->timer, nullptr);
    EXPECT_STREQ(model->timer->name, "hero");
    EXPECT_EQ(world.timers->count, 1u);
    EXPECT_EQ(world.timers->head->timer, model->timer);
    EXPECT_EQ(world.totalVertices, 10u);
    EXPECT_EQ(world.totalTriangles, 4u);
    EXPECT_EQ(world.bounds.max.y, 2.0f);

    auto* second = NewAnimated("villain", 5, 1);
    ASSERT_EQ(RegisterModel(world, second, &second->timer, all), ZELVANS_OK);
    // New nodes go at the tail.
    EXPECT_EQ(world.timers->head->next->timer, second->timer);
    EXPECT_EQ(world.timers->head->next->previous, world.timers->head);
    EXPECT_EQ(world.totalVertices, 15u);
}

// Bounds are set to 1..2 first, so any recompile would show. A full table refuses before making a
// timer, adding totals or touching bounds. The refused model is still the caller's, so the test
// deletes it.
TEST_F(WorldTest, FullTableRefusesAndLeavesTheWorldUnchanged) {
    for (unsigned i = 0; i < MAX_MODELS; ++i) Add(NewAnimated(("m" + std::to_string(i)).c_str()));
    EXPECT_FALSE(zelvans::WorldHasModelSlot(world));
    auto* extra = NewAnimated("extra", 3, 3);
    RegisterOptions all;
    all.timer = all.totals = all.compile = true;
    world.bounds.Set(Vector(1, 1, 1, 1), Vector(2, 2, 2, 2));
    EXPECT_EQ(RegisterModel(world, extra, &extra->timer, all), ZELVANS_FAIL);
    EXPECT_EQ(world.numModels, MAX_MODELS);
    EXPECT_EQ(world.timers->count, 0u);
    EXPECT_EQ(world.totalVertices, 0u);
    EXPECT_EQ(extra->timer, nullptr);
    EXPECT_EQ(world.bounds.min.x, 1.0f);
    delete extra;
    // LoadModel refuses before it reads anything.
    CZelvansModel* out = nullptr;
    EXPECT_EQ(world.LoadModel("does-not-matter.zvm", &out, 0), ZELVANS_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(world.numModels, MAX_MODELS);
}

// The CZelvansModel overload returns a model of any kind. A typed overload fails when the named
// model is of another kind and leaves the out pointer unchanged, as the 0x1234 sentinel shows.
// Lookup is case-sensitive, a null name fails, and with duplicate names the lower slot wins.
TEST_F(WorldTest, LookupIsExactAndFirstMatchWins) {
    auto* first = NewAnimated("twin");
    auto* second = NewAnimated("twin");
    auto* statue = new CZelvansModelStatic();
    std::strcpy(statue->name, "statue");
    Add(first);
    Add(second);
    Add(statue);

    CZelvansModel* any = nullptr;
    EXPECT_EQ(world.GetModel("twin", &any), ZELVANS_OK);
    EXPECT_EQ(any, first);
    EXPECT_EQ(world.GetModel("Twin", &any), ZELVANS_FAIL);
    EXPECT_EQ(world.GetModel(nullptr, &any), ZELVANS_FAIL);

    CZelvansModelAnimated* animated = nullptr;
    EXPECT_EQ(world.GetModel("twin", &animated), ZELVANS_OK);
    EXPECT_EQ(animated, first);
    CZelvansModelAnimated* untouched = reinterpret_cast<CZelvansModelAnimated*>(0x1234);
    EXPECT_EQ(world.GetModel("statue", &untouched), ZELVANS_FAIL);
    EXPECT_EQ(untouched, reinterpret_cast<CZelvansModelAnimated*>(0x1234));
    CZelvansModelDynamic* dynamic = nullptr;
    EXPECT_EQ(world.GetModel("twin", &dynamic), ZELVANS_FAIL);
    EXPECT_EQ(dynamic, nullptr);
    EXPECT_EQ(world.GetModel("statue", &any), ZELVANS_OK);
    EXPECT_EQ(any, statue);
}

TEST_F(WorldTest, EmptyWorldFindsNothing) {
    CZelvansModel* any = nullptr;
    EXPECT_EQ(world.GetModel("", &any), ZELVANS_FAIL);
    EXPECT_EQ(world.DeleteModel(""), ZELVANS_FAIL);
}

// Deleting b moves c down to slot 1 and nulls slot 2. The totals drop by b's counts, from 1+2+3 =
// 6 to 4 vertices...
TEST_F(WorldTest, DeleteCompactsAndKeepsOrderTotalsAndBounds) {
    auto* a = NewAnimated("a", 1, 1);
    auto* b = NewAnimated("b", 2, 2);
    auto* c = NewAnimated("c", 3, 3);
    RegisterOptions totals;
    totals.totals = true;
    totals.compile = true;
    c->boundingBox.Set(Vector(0, 0, 0, 0), Vector(5, 5, 5, 0));
    Add(a, totals);
    Add(b, totals);
    Add(c, totals);
    const Box before = world.bounds;

    EXPECT_EQ(world.DeleteModel("b"), ZELVANS_OK);
    EXPECT_EQ(world.numModels, 2u);
    EXPECT_EQ(world.models[0], a);
    EXPECT_EQ(world.models[1], c);
    EXPECT_EQ(world.models[2], nullptr);
    EXPECT_EQ(world.totalVertices, 6u);
    EXPECT_EQ(world.totalTriangles, 6u);
    EXPECT_EQ(world.bounds.max.x, before.max.x);
    CZelvansModel* found = nullptr;
    EXPECT_EQ(world.GetModel("c", &found), ZELVANS_OK);
    EXPECT_EQ(found, c);
    EXPECT_EQ(world.GetModel("b", &found), ZELVANS_FAIL);
    EXPECT_EQ(world.DeleteModel("b"), ZELVANS_FAIL);
    EXPECT_EQ(world.DeleteModel("c"), ZELVANS_OK);
    EXPECT_EQ(world.DeleteModel("a"), ZELVANS_OK);
    EXPECT_EQ(world.numModels, 0u);
}

// Compile on an empty world leaves an inverted box, min 100000 and max -100000. With models it
// takes the per-axis union: x from -1 to 6, y from -2 to 3, z from 0 to 4.
TEST_F(WorldTest, CompileUnitesTheModelBoxes) {
    EXPECT_EQ(world.Compile(), ZELVANS_OK);
    EXPECT_EQ(world.bounds.min.x, 100000.0f);
    EXPECT_EQ(world.bounds.max.y, -100000.0f);

    auto* a = NewAnimated("a");
    a->boundingBox.Set(Vector(-1, 0, 2, 0), Vector(1, 3, 4, 0));
    auto* b = NewAnimated("b");
    b->boundingBox.Set(Vector(0, -2, 0, 0), Vector(6, 1, 1, 0));
    Add(a);
    Add(b);
    world.Compile();
    EXPECT_EQ(world.bounds.min.x, -1.0f);
    EXPECT_EQ(world.bounds.min.y, -2.0f);
    EXPECT_EQ(world.bounds.min.z, 0.0f);
    EXPECT_EQ(world.bounds.max.x, 6.0f);
    EXPECT_EQ(world.bounds.max.y, 3.0f);
    EXPECT_EQ(world.bounds.max.z, 4.0f);
}

// The name is the text after the last slash or backslash, up to the first dot. It is empty when
// the path ends in a separator or the last part starts with a dot. The buffer is pre-filled with
// 'x' to show that every byte after the name is zeroed.
TEST(NameFromPath, EitherSeparatorAndTheStem) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"hero.low.ms3d", "hero"},
        {"dir/hero.ms3d", "hero"},
        {"dir\\hero.ms3d", "hero"},
        {"C:/x\\y/hero.ms3d", "hero"},
        {"C:\\models/fighter", "fighter"},
        {"", ""},
        {"dir/", ""},
        {".hidden", ""},
        {"/abs/path/x.y.z", "x"},
    };
    for (const Case& c : cases) {
        char name[64];
        std::memset(name, 'x', sizeof name);
        zelvans::NameModelFromPath(name, c.path);
        EXPECT_STREQ(name, c.name) << c.path;
        for (std::size_t i = std::strlen(c.name); i < sizeof name; ++i) ASSERT_EQ(name[i], 0) << c.path;
    }
    char name[64];
    zelvans::NameModelFromPath(name, nullptr);
    EXPECT_STREQ(name, "");
    const std::string longName = "dir/" + std::string(100, 'n') + ".ms3d";
    // A stem longer than the buffer is cut to 63 characters.
    zelvans::NameModelFromPath(name, longName.c_str());
    EXPECT_EQ(std::string(name), std::string(63, 'n'));
}

// ZelvansStartup writes a new world through its argument, replacing the 0x1 sentinel. Shutdown
// destroys that world together with its models and timers. A second Shutdown still returns OK, and
// Startup with a null out pointer fails.
TEST(Library, StartupAndShutdown) {
    CZelvansWorld* world = reinterpret_cast<CZelvansWorld*>(0x1);
    EXPECT_EQ(ZelvansStartup(&world), ZELVANS_OK);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->numModels, 0u);
    // Models and timers die with the world; the sanitizer build checks for leaks.
    auto* model = NewAnimated("hero", 1, 1);
    RegisterOptions all;
    all.timer = all.totals = all.compile = true;
    ASSERT_EQ(RegisterModel(*world, model, &model->timer, all), ZELVANS_OK);
    EXPECT_EQ(ZelvansShutdown(), ZELVANS_OK);
    EXPECT_EQ(ZelvansShutdown(), ZELVANS_OK);
    EXPECT_EQ(ZelvansStartup(nullptr), ZELVANS_FAIL);
}

// A second Startup does not destroy the first world, and Shutdown destroys only the newest one.
// The test then deletes the first world itself.
TEST(Library, SecondStartupLeavesTheFirstWorldToTheHost) {
    CZelvansWorld* first = nullptr;
    CZelvansWorld* second = nullptr;
    ASSERT_EQ(ZelvansStartup(&first), ZELVANS_OK);
    ASSERT_EQ(ZelvansStartup(&second), ZELVANS_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(ZelvansShutdown(), ZELVANS_OK);  // destroys the second
    EXPECT_EQ(first->numModels, 0u);           // the first is still alive
    delete first;
}

}  // namespace
