#include "foundation/XVrk2.h"

#include <sys/stat.h>

#include "foundation/AsciiCase.h"

namespace zyl {

TXVrk2::TXVrk2() : TXVrk2(CreateVrk2()) {}

TXVrk2::TXVrk2(std::string_view name) : TXVrk2() { SetName(name); }

TXVrk2::TXVrk2(std::unique_ptr<IVrk2> store) : store_(std::move(store)) {
  store_->SetName("XVrk2");
  std::string xml = store_->GetXml();
  size_t gt = xml.find('>');
  header_ = gt == std::string::npos ? xml : xml.substr(0, gt + 1);
}

TXVrk2::~TXVrk2() = default;

std::pair<std::string, std::string> TXVrk2::SplitSectionPath(std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, dot)), std::string(path.substr(dot + 1))};
}

std::string TXVrk2::ParentPath(std::string_view path) { return SplitSectionPath(path).first; }

void TXVrk2::ReportError(const std::string& msg) {
  if (OnError) OnError(this, msg);
}

std::string TXVrk2::GetTempSectionName(std::string_view parent) {
  std::string name = "_tmp";
  for (int i = 1; store_->SectionExists(parent, name) != 0; ++i) name = "_tmp" + std::to_string(i);
  return name;
}

void TXVrk2::ForceSection(std::string_view path) {
  std::string built;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('.', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view field = path.substr(i, j - i);
    i = j + 1;
    if (field.empty()) continue;  // ".a" and "a..b" name the same sections as "a", "a.b"
    if (store_->SectionExists(built, field) == 0) store_->AddSection(built, field);
    if (!built.empty()) built += '.';
    built.append(field);
  }
}

bool TXVrk2::CopySection(std::string_view src, std::string_view dst) {
  if (SameText(src, dst)) return false;
  auto [srcParent, srcName] = SplitSectionPath(src);
  if (store_->SectionExists(srcParent, srcName) == 0) return false;
  auto [dstParent, dstName] = SplitSectionPath(dst);
  std::string tmpNew, tmpOld;
  try {
    // The copy is built under a free temporary name first; the old destination steps aside
    // under another one and goes only once the copy has taken its name.
    std::unique_ptr<IVrk2> tmp = CreateVrk2();
    tmp->SetXml(store_->GetSectionXml(srcParent, srcName));
    ForceSection(dstParent);
    tmpNew = GetTempSectionName(dstParent);
    tmp->SetName(tmpNew);
    store_->InsertXml(dstParent, tmp->GetXml());
    if (store_->SectionExists(dstParent, dstName) != 0) {
      tmpOld = GetTempSectionName(dstParent);
      store_->RenameSection(dstParent, dstName, tmpOld);
    }
    try {
      store_->RenameSection(dstParent, tmpNew, dstName);
    } catch (...) {
      if (!tmpOld.empty()) store_->RenameSection(dstParent, tmpOld, dstName);
      tmpOld.clear();
      throw;
    }
    tmpNew.clear();
    if (!tmpOld.empty()) store_->DeleteSection(dstParent, tmpOld);
    return true;
  } catch (const std::exception&) {
    try {
      if (!tmpNew.empty() && store_->SectionExists(dstParent, tmpNew) != 0)
        store_->DeleteSection(dstParent, tmpNew);
    } catch (const std::exception&) {
    }
    ReportError("Error copying " + std::string(src) + " to " + std::string(dst));
    return false;
  }
}

bool TXVrk2::LoadFromFile(const std::string& fileName) {
  try {
    struct stat st;
    if (::stat(fileName.c_str(), &st) == 0)
      store_->LoadFromFile(fileName);
    else
      store_->Clear();
    store_->SetStateFlag(0);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TXVrk2::SaveToFile(const std::string& fileName) {
  try {
    store_->SaveToFile(fileName);
    store_->SetStateFlag(0);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string TXVrk2::HeaderPrefix(std::string_view text) const {
  if (text.size() >= header_.size() && text.substr(0, header_.size()) == header_) return header_;
  return {};
}

bool TXVrk2::IsValidXmlHeader(std::string_view text) const {
  return !HeaderPrefix(text).empty() || text.substr(0, 10) == "<VRK name=";
}

std::string TXVrk2::GetSectionXml(std::string_view path) {
  if (path.empty()) return GetXml();
  auto [parent, name] = SplitSectionPath(path);
  if (store_->SectionExists(parent, name) == 0) return {};
  return store_->GetSectionXml(parent, name);
}

void TXVrk2::SetSectionXml(std::string_view path, std::string_view text) {
  if (!text.empty() && !IsValidXmlHeader(text)) throw EVrkError("Invalid VRKXML header");
  if (path.empty()) {
    std::string name = GetName();
    SetXml(text);
    SetName(name);
    return;
  }
  auto [parent, name] = SplitSectionPath(path);
  if (text.empty()) {
    if (store_->SectionExists(parent, name) != 0) store_->DeleteSection(parent, name);
    ForceSection(path);
    return;
  }
  // Parse into a separate document first, so a bad text leaves the section as it was.
  std::unique_ptr<IVrk2> tmp = CreateVrk2();
  tmp->SetXml(text);
  tmp->SetName(name);
  std::string xml = tmp->GetXml();
  if (store_->SectionExists(parent, name) != 0) store_->DeleteSection(parent, name);
  ForceSection(parent);
  store_->InsertXml(parent, xml);
}

std::string TXVrk2::GetXml() { return store_->GetXml(); }

void TXVrk2::SetXml(std::string_view text) {
  if (text.empty()) {
    store_->Clear();
    return;
  }
  try {
    store_->SetXml(text);
  } catch (const std::runtime_error&) {
    ReportError("VrkXml error for " + GetName());
  }
}

std::string TXVrk2::GetName() { return store_->GetName(); }

void TXVrk2::SetName(std::string_view name) { store_->SetName(name); }

}  // namespace zyl
