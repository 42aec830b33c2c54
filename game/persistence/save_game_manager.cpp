/*
 * Moves registered objects' data between memory and two scrambled files, one per set. Saving
 * gathers each object's JSON text into a name-to-text map, turns that into one document, scrambles
 * the bytes and writes them atomically; loading runs the same steps backwards, with the backup as
 * second choice. The objects are only borrowed through raw pointers in the two maps, so they must
 * be registered before a save or load and unregistered before they die. The key and the folder
 * both come from `Utility`, so a file can be read back only under the device id that wrote it.
 */
#include "game/persistence/save_game_manager.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "engine/file_io.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "game/persistence/base64.h"
#include "game/persistence/utility.h"

namespace pellix {
namespace {

void LogError(const std::string& text) {
    engine::Log::Error("SaveGameManager: " + text);
}

// Reads `errno` at the moment of the call, so it has to run before another system call can
// overwrite the value.
std::string Errno() {
    return std::strerror(errno);
}

// Reads a whole file. `existed` tells a missing file (not an error: no save
// yet) from one that is there but cannot be read.
std::optional<SaveBytes> ReadFile(const std::string& path, bool& existed, std::string& error) {
    bool missing = false;
    std::optional<std::string> text = engine::FileIO::ReadFile(path, error, &missing);
    existed = !missing;
    if (!text) return std::nullopt;
    return SaveBytes(text->begin(), text->end());
}

std::string ToText(const SaveBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}
SaveBytes ToBytes(const std::string& text) {
    return SaveBytes(text.begin(), text.end());
}

}  // namespace

// Registering moves no data: the object gets its stored text at the next `Load` of this set. Null
// is refused here because saving and loading dereference the stored pointers without a check.
void SaveGameManager::RegisterMandatoryData(const std::string& name, ISaveData* data) {
    if (!data) return LogError("refused a null object for mandatory data \"" + name + "\"");
    mMandatory[name] = data;
}

void SaveGameManager::RegisterOptionalData(const std::string& name, ISaveData* data) {
    if (!data) return LogError("refused a null object for optional data \"" + name + "\"");
    mOptional[name] = data;
}

// Matches by address, not by name, so an object registered under several names or in both sets is
// dropped everywhere. An address that is not registered changes nothing.
void SaveGameManager::Unregister(const ISaveData* data) {
    for (SaveGameDictionary* set : {&mMandatory, &mOptional})
        std::erase_if(*set, [data](const auto& entry) { return entry.second == data; });
}

bool SaveGameManager::Save(bool mandatory, bool optional, bool hasBackup) {
    bool ok = true;
    // `SaveSet` stands left of `&&` so that it runs whatever `ok` holds: a failed mandatory set
    // must not keep the optional one from being written.
    if (mandatory) ok = SaveSet(mMandatory, MANDATORY_SAVE_NAME, hasBackup) && ok;
    if (optional) ok = SaveSet(mOptional, OPTIONAL_SAVE_NAME, hasBackup) && ok;
    return ok;
}

bool SaveGameManager::SaveSet(SaveGameDictionary& set, const std::string& fileName,
                              bool hasBackup) {
    bool changed = false;
    // `DataChanged()` is called before the `||`, since the other order would stop asking after the
    // first changed object.
    for (auto& [name, data] : set) changed = data->DataChanged() || changed;  // ask every one
    if (!changed) return true;

    LoadGameDictionary dictionary;
    try {
        // The file is replaced as a whole, so unchanged objects are written too; leaving them out
        // would lose their data. Unlike the outer document, `dump()` is strict here: broken UTF-8
        // inside an object's data throws and the set is not saved.
        for (auto& [name, data] : set) dictionary[name] = data->GetData().dump();
    } catch (const std::exception& e) {
        LogError("cannot turn the data of " + fileName + " into JSON: " + e.what());
        return false;
    }
    SaveBytes bytes = ToBytes(ToJsonText(dictionary));
    if (!SaveToFile(fileName, bytes, hasBackup)) return false;
    // Flags are cleared only after the write succeeded. Each early `false` above leaves them set,
    // which is what makes the next save try again.
    for (auto& [name, data] : set) data->SetDataChanged(false);
    return true;
}

void SaveGameManager::Load(bool mandatory, bool optional) {
    if (mandatory) LoadSet(mMandatory, MANDATORY_SAVE_NAME, false);
    if (optional) LoadSet(mOptional, OPTIONAL_SAVE_NAME, true);
}

// Tries the main file, then the backup, and hands out the first one that parses. Readable is not
// enough: a file that unscrambles to something other than a valid document moves the loop on. A
// valid but empty document such as `{}` does count, so the backup is then not consulted and each
// object receives "".
void SaveGameManager::LoadSet(SaveGameDictionary& set, const std::string& fileName,
                              bool logParseError) {
    const std::string folder = Utility::GetSavePath();
    std::optional<LoadGameDictionary> dictionary;
    // The main file first; a damaged one must not hide a good backup.
    for (const std::string& path : {folder + fileName, folder + "_" + fileName}) {
        bool existed = false;
        std::string error;
        std::optional<SaveBytes> bytes = ReadFile(path, existed, error);
        if (!bytes) {
            if (existed) LogError("cannot read " + error);
            continue;
        }
        SimpleEncrypt(*bytes);
        dictionary = ParseJsonText(ToText(*bytes), error);
        if (dictionary) break;
        // A file scrambled under another device id lands here too.
        if (logParseError) LogError("cannot parse " + path + ": " + error);
    }
    // Runs even when neither file was usable, so that each object hears "" and can fall back to
    // its defaults. Exceptions are caught per object, so one that refuses its text does not keep
    // the rest from getting theirs.
    for (auto& [name, data] : set) {
        std::string text;
        if (dictionary) {
            auto it = dictionary->find(name);
            if (it != dictionary->end() && it->second) text = *it->second;
        }
        try {
            data->SetData(text);
        } catch (const std::exception& e) {
            LogError("\"" + name + "\" refused its data: " + e.what());
        }
    }
}

bool SaveGameManager::SaveToFile(const std::string& fileName, SaveBytes& data, bool hasBackup) {
    const std::string folder = Utility::GetSavePath();
    const std::string main = folder + fileName;
    const std::string backup = folder + "_" + fileName;
    // Works in the caller's buffer, which stays scrambled afterwards, also when the write fails.
    // Passing the same buffer in again would undo the XOR and write plain text.
    SimpleEncrypt(data);

    engine::FileIO::WriteOptions how;
    if (hasBackup) how.keepPreviousAs = backup;
    std::string error, warning;
    std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (engine::FileIO::WriteFileAtomically(main, bytes, how, error, &warning) !=
        engine::FileIO::WriteResult::Written) {
        LogError(error);
        return false;
    }
    // A warning comes with a file that was written, so the save still counts as done.
    if (!warning.empty()) engine::Log::Warning("SaveGameManager: " + warning);
    return true;
}

// Falls back to the backup only when the main file cannot be read. The content is not judged here:
// damaged bytes are returned as they are, whereas `LoadSet` would go on to the backup.
std::optional<SaveBytes> SaveGameManager::LoadFromFile(const std::string& fileName) {
    const std::string folder = Utility::GetSavePath();
    for (const std::string& path : {folder + fileName, folder + "_" + fileName}) {
        bool existed = false;
        std::string error;
        std::optional<SaveBytes> bytes = ReadFile(path, existed, error);
        if (bytes) {
            SimpleEncrypt(*bytes);
            return bytes;
        }
        if (existed) LogError("cannot read " + error);
    }
    return std::nullopt;
}

void SaveGameManager::SimpleEncrypt(SaveBytes& data) { Scramble(data, Utility::GetUDID()); }

// The key repeats over the data: with the six-byte fallback key, byte 6 uses `key[0]` again. A
// leading `{` (0x7B) XOR `p` (0x70) gives 0x0B, and 0x0B XOR 0x70 gives 0x7B back, so one routine
// serves both directions. The length never changes.
void SaveGameManager::Scramble(SaveBytes& data, const std::string& deviceId) {
    const std::string key = deviceId.empty() ? kFallbackKey : deviceId;  // the XOR needs a key byte
    for (size_t i = 0; i < data.size(); ++i)
        data[i] ^= static_cast<std::uint8_t>(key[i % key.size()]);
}

// Compares whole names without a folder. The ".tmp" name that `DeleteSave` also removes does not
// match.
bool SaveGameManager::IsSaveFile(const std::string& name) {
    for (const char* set : {MANDATORY_SAVE_NAME, OPTIONAL_SAVE_NAME})
        if (name == set || name == std::string("_") + set) return true;
    return false;
}

// Scrambled bytes can take any value, zero included where data and key bytes are equal, so Base64
// is what makes the result fit for text storage.
std::string SaveGameManager::StringToEncryptBase64(const std::string& data) {
    SaveBytes bytes = ToBytes(data);
    SimpleEncrypt(bytes);
    return Base64::Encode(bytes);
}

std::string SaveGameManager::EncryptBase64ToString(const std::string& data) {
    std::string error;
    std::optional<SaveBytes> bytes = Base64::Decode(data, error);
    if (!bytes) {
        LogError(error);
        return "";
    }
    SimpleEncrypt(*bytes);
    return ToText(*bytes);
}

bool SaveGameManager::DeleteSave(const std::string& fileName) {
    const std::string folder = Utility::GetSavePath();
    bool ok = true;
    for (const std::string& path :
         {folder + fileName, folder + "_" + fileName, folder + fileName + ".tmp"}) {
        // A file that is already gone counts as deleted. Other failures are noted, but the loop
        // goes on to the remaining paths.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            LogError("cannot delete " + path + ": " + Errno());
            ok = false;
        }
    }
    return ok;
}

// With the registrations gone, a later `Save` finds no changed object, writes nothing and returns
// true until objects register again.
void SaveGameManager::DeleteAll() {
    DeleteSave(MANDATORY_SAVE_NAME);
    DeleteSave(OPTIONAL_SAVE_NAME);
    mMandatory.clear();
    mOptional.clear();
}

// Each entry adds one element to both arrays, so positions always pair up. For example, `a` with
// text `{}` and `b` without a value give `{"_keys":["a","b"],"_values":["{}",null]}`.
std::string SaveGameManager::ToJsonText(const LoadGameDictionary& dictionary) {
    nlohmann::json keys = nlohmann::json::array();
    nlohmann::json values = nlohmann::json::array();
    for (const auto& [name, value] : dictionary) {
        keys.push_back(name);
        values.push_back(value ? nlohmann::json(*value) : nlohmann::json());
    }
    nlohmann::json doc = nlohmann::json::object();
    doc["_keys"] = std::move(keys);
    doc["_values"] = std::move(values);
    // Replace, not throw: a name with broken UTF-8 must not cost the whole save.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<LoadGameDictionary> SaveGameManager::ParseJsonText(const std::string& text,
                                                                 std::string& error) {
    // Checked on the raw text, before the parser builds a tree from it.
    if (engine::json::NestsDeeperThan(text)) {
        error = "the document is nested deeper than " + std::to_string(engine::json::kMaxDepth) + " levels";
        return std::nullopt;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "the document is not a JSON object";
        return std::nullopt;
    }
    // Treats a null member like an absent one; a member of another type is still returned, so that
    // the array check below can reject it.
    auto array = [&](const char* member) -> const nlohmann::json* {
        auto it = doc.find(member);
        if (it == doc.end() || it->is_null()) return nullptr;
        return &*it;
    };
    const nlohmann::json* keys = array("_keys");
    const nlohmann::json* values = array("_values");
    if ((keys && !keys->is_array()) || (values && !values->is_array())) {
        error = "\"_keys\" and \"_values\" must be arrays";
        return std::nullopt;
    }
    LoadGameDictionary out;
    if (!keys) return out;
    for (size_t i = 0; i < keys->size(); ++i) {
        const nlohmann::json& key = (*keys)[i];
        if (!key.is_string()) {
            error = "entry " + std::to_string(i) + " of \"_keys\" is not a string";
            return std::nullopt;
        }
        std::optional<std::string> value;
        // A `_values` array that is too short is accepted: keys `["a","b"]` with values `["{}"]`
        // give `a` its text and `b` nullopt. Surplus values are ignored, but a value that is
        // neither string nor null rejects the whole document.
        if (values && i < values->size()) {
            const nlohmann::json& v = (*values)[i];
            if (v.is_string())
                value = v.get<std::string>();
            else if (!v.is_null()) {
                error = "entry " + std::to_string(i) + " of \"_values\" is not a string";
                return std::nullopt;
            }
        }
        out[key.get<std::string>()] = std::move(value);  // a repeated key keeps the last
    }
    return out;
}

}  // namespace pellix
