// The property-bag store: a tree of named sections holding typed properties, kept as XML.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

// Every failure of the store arrives as this exception, carrying the store's message.
class EVrkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Property type codes as the store reports them.
enum : int32_t {
  vrkBool = 1,
  vrkInteger = 2,
  vrkFloat = 3,
  vrkText = 5,
  vrkBinary = 0x2011,  // one-dimensional array of bytes
};

using TVrkBytes = std::vector<uint8_t>;

// Section paths are dotted ("a.b.c"; empty = the root); names and keys compare without
// regard to ASCII case and keep the case they were created with. Texts are UTF-8; a name
// that is not UTF-8 or holds NUL is refused, as is a section tree deeper than 1000 levels,
// so that everything the store holds saves to a file it reads back the same.
// Add* fail when the item exists, Get*/Set* when it is missing, Delete* of a missing item
// does nothing; Write* create the property
// and any missing levels of its section path, replacing a property of another type.
// Read* answer found = false when the section or the property is missing; a stored value
// that does not convert to the asked type is a failure.
class IVrk2 {
 public:
  virtual ~IVrk2() = default;

  virtual std::string PathSeparator() = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(std::string_view name) = 0;
  virtual void Clear() = 0;  // keeps the name
  virtual void SetStateFlag(int32_t flag) = 0;

  virtual void AddSection(std::string_view parent, std::string_view name) = 0;
  virtual void RenameSection(std::string_view parent, std::string_view oldName,
                             std::string_view newName) = 0;
  virtual void DeleteSection(std::string_view parent, std::string_view name) = 0;
  virtual int32_t SectionExists(std::string_view parent, std::string_view name) = 0;

  virtual void AddBool(std::string_view section, std::string_view key, bool value) = 0;
  virtual bool GetBool(std::string_view section, std::string_view key) = 0;
  virtual void AddInteger(std::string_view section, std::string_view key, int32_t value) = 0;
  virtual int32_t GetInteger(std::string_view section, std::string_view key) = 0;
  virtual void SetInteger(std::string_view section, std::string_view key, int32_t value) = 0;
  virtual void AddFloat(std::string_view section, std::string_view key, double value) = 0;
  virtual double GetFloat(std::string_view section, std::string_view key) = 0;
  virtual void AddBinary(std::string_view section, std::string_view key, const TVrkBytes& value) = 0;
  virtual void AddText(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual std::string GetText(std::string_view section, std::string_view key) = 0;
  virtual void SetText(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual void DeleteProperty(std::string_view section, std::string_view key) = 0;
  virtual int32_t PropertyExists(std::string_view section, std::string_view key) = 0;
  virtual int32_t PropertyType(std::string_view section, std::string_view key) = 0;

  // XML texts in memory are UTF-8 whatever their declaration says (checked on reading).
  virtual std::string GetXml() = 0;
  virtual void SetXml(std::string_view xml) = 0;  // replaces everything, root name included
  virtual std::string GetSectionXml(std::string_view parent, std::string_view name) = 0;
  // Adds the text's root as a new child of parent, named by the root's name attribute.
  virtual void InsertXml(std::string_view parent, std::string_view xml) = 0;
  // Files are written in ISO-8859-1 (other characters as numeric references), atomically;
  // they are read in the encoding their byte-order mark or declaration names, UTF-16 and
  // UTF-32 also without a mark; without either a file is UTF-8. Bytes that are not valid in
  // the encoding read as UTF-8 are refused. A failed load changes nothing.
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void SaveToFile(const std::string& fileName) = 0;

  virtual bool ReadBool(std::string_view section, std::string_view key, bool& found) = 0;
  virtual void WriteBool(std::string_view section, std::string_view key, bool value) = 0;
  virtual int32_t ReadInteger(std::string_view section, std::string_view key, bool& found) = 0;
  virtual void WriteInteger(std::string_view section, std::string_view key, int32_t value) = 0;
  virtual double ReadFloat(std::string_view section, std::string_view key, bool& found) = 0;
  virtual void WriteFloat(std::string_view section, std::string_view key, double value) = 0;
  virtual std::string ReadText(std::string_view section, std::string_view key, bool& found) = 0;
  virtual void WriteText(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual TVrkBytes ReadBinary(std::string_view section, std::string_view key, bool& found) = 0;
  virtual void WriteBinary(std::string_view section, std::string_view key, const TVrkBytes& value) = 0;

  // Child section names / keys of a section in stored order (empty when it is missing).
  virtual std::vector<std::string> SectionNames(std::string_view section) = 0;
  virtual std::vector<std::string> PropertyNames(std::string_view section) = 0;
  virtual TVrkBytes BinaryPropertyValue(std::string_view section, std::string_view key) = 0;
};

// A new, empty store named "XVrk2".
std::unique_ptr<IVrk2> CreateVrk2();

}  // namespace zyl
