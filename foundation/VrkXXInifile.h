// Compound configuration values: geometry records as small sub-sections of scalar keys.
#pragma once

#include "foundation/VrkXInifile.h"

namespace zyl {

// Adds geometry records on top of the scalar access inherited from TVrkXInifile. Both bases share
// a single virtual IXInifile, so the scalar overrides of TVrkXInifile also fulfil the pure methods
// that IXXInifile inherits; without the virtual base this class would remain abstract.
class TVrkXXInifile : public TVrkXInifile, public virtual IXXInifile {
 public:
  using TVrkXInifile::TVrkXInifile;

  kravik::XYi ReadXYi(std::string_view section, std::string_view key, const kravik::XYi& def) override;
  kravik::XYf ReadXYf(std::string_view section, std::string_view key, const kravik::XYf& def) override;
  // The default is split up along with the record, so an incomplete line in the document is
  // completed coordinate by coordinate from def.
  kravik::Lin2f ReadLin2f(std::string_view section, std::string_view key, const kravik::Lin2f& def) override;
  kravik::Box2i ReadBox2i(std::string_view section, std::string_view key, const kravik::Box2i& def) override;
  kravik::Box2f ReadBox2f(std::string_view section, std::string_view key, const kravik::Box2f& def) override;
  // Takes nine keys, "m11" to "m33", each with its own element of def as the default.
  kravik::M33f ReadM33f(std::string_view section, std::string_view key, const kravik::M33f& def) override;
  kravik::XYZf ReadXYZf(std::string_view section, std::string_view key, const kravik::XYZf& def) override;
  kravik::Lin3f ReadLin3f(std::string_view section, std::string_view key, const kravik::Lin3f& def) override;
  kravik::M44f ReadM44f(std::string_view section, std::string_view key, const kravik::M44f& def) override;
  // Sets the keys of the record and leaves other keys in the same sub-section alone.
  void WriteXYi(std::string_view section, std::string_view key, const kravik::XYi& value) override;
  void WriteXYf(std::string_view section, std::string_view key, const kravik::XYf& value) override;
  void WriteLin2f(std::string_view section, std::string_view key, const kravik::Lin2f& value) override;
  void WriteBox2i(std::string_view section, std::string_view key, const kravik::Box2i& value) override;
  void WriteBox2f(std::string_view section, std::string_view key, const kravik::Box2f& value) override;
  void WriteM33f(std::string_view section, std::string_view key, const kravik::M33f& value) override;
  void WriteXYZf(std::string_view section, std::string_view key, const kravik::XYZf& value) override;
  void WriteLin3f(std::string_view section, std::string_view key, const kravik::Lin3f& value) override;
  void WriteM44f(std::string_view section, std::string_view key, const kravik::M44f& value) override;
};

}  // namespace zyl
