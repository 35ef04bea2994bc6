// The control's configuration file: a ".vrk" document rooted "ImgView" with the sections
// "Options", "Kravik", "ImageView", "Camera", "Image" and "Scripts".  Setting the name
// loads it; SaveConfig writes the whole document back at once.
#pragma once

#include <string>

#include "control/ImgViewServices.h"
#include "foundation/VrkXXInifile.h"

namespace zyl {

class TImgViewConfig {
 public:
  static constexpr const char* kRootName = "ImgView";

  explicit TImgViewConfig(IImgViewServices& frame);

  // Stores the name without surrounding blanks, sets the folders from the name as given,
  // then loads.
  void SetConfigFile(const std::string& name);
  const std::string& ConfigFile() const { return fileName_; }
  // The configuration folder (with a trailing "/"); empty without a file name.
  const std::string& ConfigFolder() const { return folder_; }

  // Loads the file into the document and the document into the frame.  Failures are
  // reported ("Error loading configuration file %s"); answers whether the load ran through.
  bool LoadConfig();
  // Writes the frame into the document and the document to the file; does nothing without
  // a file name or while loading.  A failure to fill or to write is reported ("Error saving
  // configuration file %s") and answers false.
  bool SaveConfig();

  bool Loading() const { return loading_; }
  TVrkXXInifile& Document() { return doc_; }

 private:
  std::string ExpandedName(const std::string& name) const;
  void ApplyFolders(const std::string& givenName);

  IImgViewServices& frame_;
  TVrkXXInifile doc_;
  std::string fileName_;
  std::string folder_;
  std::string givenName_;
  std::string previousFile_;
  std::string previousGiven_;
  bool loading_ = false;
};

}  // namespace zyl
