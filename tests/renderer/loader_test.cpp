// <zelvaner/loader.h>: the plug-in's table is filled whole or left alone.
#include <gtest/gtest.h>

#include <string>

#include <zelvaner/loader.h>

namespace {

// Each failing load must return false, leave a non-empty reason and leave the plug-in table unset.
// A real plug-in must then fill every entry point and the library handle.
TEST(PluginLoader, FillsEveryEntryOrLeavesTheTableAsItWasWithAReason) {
#if defined(_WIN32)
    const char* notAPlugin = "kernel32.dll";
#else
    const char* notAPlugin = "libc.so.6";
#endif
    // The reason text each failure must contain. The missing-file case names none, so only the
    // non-empty check below constrains its message.
    const struct {
        const char* path;
        const char* reasonHas;
    } failures[] = {{"", "no plug-in path"},
                    {"/no/such/ZelvanerGL.so", ""},
                    {notAPlugin, "no entry point ZelvanerStartup"}};
    for (const auto& f : failures) {
        zelvaner::Plugin plugin;
        std::string error;
        EXPECT_FALSE(zelvaner::LoadPlugin(f.path, plugin, error)) << f.path;
        EXPECT_NE(error.find(f.reasonHas), std::string::npos) << error;
        EXPECT_FALSE(error.empty()) << f.path;
        // A failed load must leave the table untouched, so these fields stay null.
        EXPECT_EQ(plugin.Startup, nullptr);
        EXPECT_EQ(plugin.library, nullptr);
    }
    zelvaner::Plugin plugin;
    std::string error;
    // ASSERT stops the test here, so the entry checks below never run on a table that failed to
    // load.
    ASSERT_TRUE(zelvaner::LoadPlugin(ZELVANER_PLUGIN_PATH, plugin, error)) << error;
    EXPECT_TRUE(plugin.Startup && plugin.Shutdown && plugin.RenderInit && plugin.RenderUninit &&
                plugin.Resize && plugin.Render && plugin.Set && plugin.Create && plugin.Destroy &&
                plugin.Print && plugin.library);
}

}  // namespace
