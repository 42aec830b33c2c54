#pragma once
/// Structured save data in two files of the persistent data folder, apart
/// from the preferences store. Objects implement `ISaveData` and register
/// under a name in the mandatory or the optional set; each set is one file.
///
/// File layout (both files alike, no header, length or checksum): the compact
/// JSON document {"_keys":[names…],"_values":[each object's data as JSON
/// text, stored as a JSON string]}, its UTF-8 bytes XOR-scrambled with the
/// device identifier. The backup of a file is "_" + its name in the same folder.
///
/// A save writes the new bytes to a temporary file, syncs it, and only then
/// moves the old file to the backup (when asked) and renames the temporary
/// into place, so a failed or interrupted save never leaves a torn main file.
/// A load falls back to the backup when the main file is missing or damaged.
///
/// Main thread only; file access is synchronous.

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/core/singleton.h"

namespace pellix {

/// A save-data object. The manager only borrows it: it must stay alive while
/// registered (see `SaveGameManager::Unregister`).
class ISaveData {
public:
    virtual ~ISaveData() = default;
    /// The object's data record; the manager stores its compact JSON text.
    virtual nlohmann::json GetData() = 0;
    /// Receives the stored JSON text of the record, or "" when there is none.
    virtual void SetData(const std::string& data) = 0;
    /// Registers the object with the manager under its name.
    virtual void RegisterSaveData() = 0;
    /// Set by the object when its data changed since the last save; the
    /// manager clears it once the set is written.
    virtual bool DataChanged() const { return dataChanged_; }
    virtual void SetDataChanged(bool changed) { dataChanged_ = changed; }

protected:
    bool dataChanged_ = false;
};

/// Registration name → object, enumerated by name.
using SaveGameDictionary = std::map<std::string, ISaveData*>;
/// The in-memory form of one file: name → JSON text, or nullopt for a name
/// whose value is missing from the file.
using LoadGameDictionary = std::map<std::string, std::optional<std::string>>;
using SaveBytes = std::vector<std::uint8_t>;

class SaveGameManager : public Singleton<SaveGameManager> {
public:
    /// File names (no extension) of the two sets; part of the stored format.
    static constexpr const char* MANDATORY_SAVE_NAME = "mwovjtpamcjaytifnhyqlbprths";
    static constexpr const char* OPTIONAL_SAVE_NAME = "nalgowuthvnapqyewngoapwvz";
    /// Scramble key used when the device reports an empty identifier.
    static constexpr const char* kFallbackKey = "pellix";

    SaveGameManager() = default;

    /// A later registration under the same name replaces the earlier one. A
    /// null object is refused with an error line.
    void RegisterMandatoryData(const std::string& name, ISaveData* data);
    void RegisterOptionalData(const std::string& name, ISaveData* data);
    /// Drops every registration of `data` (call before destroying it).
    void Unregister(const ISaveData* data);

    /// Writes each asked set in which some object reports a change. True unless
    /// a write failed; objects of a set that failed keep `DataChanged` true so
    /// the next save tries again.
    bool Save(bool mandatory, bool optional, bool hasBackup);
    /// Hands every registered object of each asked set its stored text, or ""
    /// when the set has no readable file or the file lacks the name.
    void Load(bool mandatory, bool optional);

    /// Scrambles `data` in place, then writes it as the whole content of
    /// `GetSavePath()` + `fileName`; with `hasBackup` the previous file becomes
    /// "_" + `fileName`. False (with an error line) when not written.
    bool SaveToFile(const std::string& fileName, SaveBytes& data, bool hasBackup);
    /// The unscrambled bytes of the file, or of its backup when the file is
    /// missing; nullopt when neither can be read (an error line unless both
    /// are simply absent).
    std::optional<SaveBytes> LoadFromFile(const std::string& fileName);

    /// XOR with the identifier's bytes, repeating the key: does and undoes.
    void SimpleEncrypt(SaveBytes& data);
    /// The same scramble under `key`, the id of some device (empty: the
    /// fallback key).
    static void Scramble(SaveBytes& data, const std::string& key);
    /// A file of the data folder that holds a set (or its backup), scrambled.
    static bool IsSaveFile(const std::string& name);
    /// Base64 of the scrambled UTF-8 bytes of `data`.
    std::string StringToEncryptBase64(const std::string& data);
    /// The reverse; "" and an error line when `data` is not valid Base64.
    std::string EncryptBase64ToString(const std::string& data);

    /// Deletes the file and its backup, each if present. False (with an error
    /// line) when one exists and cannot be deleted.
    bool DeleteSave(const std::string& fileName);
    /// `DeleteSave` for both files, then forgets every registration.
    void DeleteAll();

    /// The document of one file, compact, pairs in the dictionary's order.
    static std::string ToJsonText(const LoadGameDictionary& dictionary);
    /// Parses a document; "_keys" and "_values" pair up by position, a missing
    /// or null value gives nullopt, a repeated key keeps its last pair, absent
    /// arrays give an empty map. nullopt with the reason in `error` when the
    /// text is not such a document.
    static std::optional<LoadGameDictionary> ParseJsonText(const std::string& text,
                                                           std::string& error);

    const SaveGameDictionary& Mandatory() const { return mMandatory; }
    const SaveGameDictionary& Optional() const { return mOptional; }

private:
    bool SaveSet(SaveGameDictionary& set, const std::string& fileName, bool hasBackup);
    void LoadSet(SaveGameDictionary& set, const std::string& fileName, bool logParseError);

    SaveGameDictionary mMandatory;
    SaveGameDictionary mOptional;
};

}  // namespace pellix
