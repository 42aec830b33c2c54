// The save-data files: whatever bytes lie in the folder, loading hands every
// registered object a text and never crashes; a document that parses writes
// back to one that parses to the same names and values.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/app_paths.h"
#include "engine/log.h"
#include "fuzz_support.h"
#include "game/persistence/save_game_manager.h"
#include "game/persistence/utility.h"

using namespace pellix;

namespace {

class Record : public ISaveData {
public:
    nlohmann::json GetData() override { return nlohmann::json::parse(text, nullptr, false); }
    void SetData(const std::string& data) override {
        text = data;
        loaded = true;
    }
    void RegisterSaveData() override {}
    std::string text;
    bool loaded = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = [] {
        engine::AppPaths::SetPersistentDataPath(fuzz::ScratchDir().string());
        engine::DeviceInfo::SetUniqueIdentifier("fuzz-device");
        Utility::ClearCache();
        return true;
    }();
    (void)ready;
    engine::Log::Reset();
    std::string text(reinterpret_cast<const char*>(data), size);

    std::string error;
    if (auto dict = SaveGameManager::ParseJsonText(text, error)) {
        std::string written = SaveGameManager::ToJsonText(*dict);
        auto back = SaveGameManager::ParseJsonText(written, error);
        if (!back) fuzz::Fail("a parsed document wrote back unreadable: " + error);
        if (*back != *dict) fuzz::Fail("a parsed document wrote back different: " + written);
    }

    // The same bytes as the file on disk (scrambled as the game writes it),
    // through the loader the game uses at start-up.
    SaveGameManager::Reset();
    SaveGameManager& m = SaveGameManager::instance();
    SaveBytes bytes(data, data + size);
    m.SimpleEncrypt(bytes);
    {
        std::ofstream f(Utility::GetSavePath() + SaveGameManager::MANDATORY_SAVE_NAME,
                        std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Record a, b;
    m.RegisterMandatoryData("a", &a);
    m.RegisterMandatoryData("b", &b);
    m.Load(true, false);
    if (!a.loaded || !b.loaded) fuzz::Fail("a registered object was not handed its data");
    a.SetDataChanged(true);
    m.Save(true, false, true);
    m.Unregister(&a);
    m.Unregister(&b);
    return 0;
}
