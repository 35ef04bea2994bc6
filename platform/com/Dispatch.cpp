#include "platform/com/Dispatch.h"

#include <exception>

namespace zyl::com {

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const IID& IDispatch::Iid() {
  static const IID iid = MakeGuid("{00020400-0000-0000-C000-000000000046}");
  return iid;
}

void TDispatchTable::AddProperty(DISPID id, std::string name, TGetter get, TSetter set) {
  members_.push_back({id, std::move(name), std::move(get), std::move(set), {}, 0});
}

void TDispatchTable::AddMethod(DISPID id, std::string name, int argCount, TMethod method) {
  members_.push_back({id, std::move(name), {}, {}, std::move(method), argCount});
}

const TDispatchTable::TMember* TDispatchTable::Find(DISPID id) const {
  for (const auto& m : members_)
    if (m.Id == id) return &m;
  return nullptr;
}

HRESULT TDispatchTable::GetIDsOfNames(const std::vector<std::string>& names, std::vector<DISPID>& ids) const {
  ids.assign(names.size(), DISPID_UNKNOWN);
  HRESULT hr = S_OK;
  for (size_t i = 0; i < names.size(); ++i) {
    bool found = false;
    for (const auto& m : members_) {
      if (SameNoCase(m.Name, names[i])) {
        ids[i] = m.Id;
        found = true;
        break;
      }
    }
    if (!found) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT TDispatchTable::Invoke(DISPID id, uint16_t flags, const TDispArgs& args, TVariant* result) const {
  const TMember* m = Find(id);
  if (!m) return ReportError(DISP_E_MEMBERNOTFOUND, "Unknown dispatch id " + std::to_string(id));
  try {
    if (m->Method) {
      if (!(flags & DISPATCH_METHOD))
        return ReportError(DISP_E_MEMBERNOTFOUND, m->Name + " is a method");
      if (static_cast<int>(args.size()) != m->ArgCount)
        return ReportError(DISP_E_BADPARAMCOUNT, m->Name + ": wrong number of arguments");
      TVariant r = m->Method(args);
      if (result) *result = std::move(r);
      return S_OK;
    }
    if (flags & DISPATCH_PROPERTYPUT) {
      if (!m->Set) return ReportError(DISP_E_MEMBERNOTFOUND, m->Name + " is read only");
      if (args.size() != 1) return ReportError(DISP_E_BADPARAMCOUNT, m->Name + ": a put takes one value");
      m->Set(args[0]);
      return S_OK;
    }
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
      if (!m->Get) return ReportError(DISP_E_MEMBERNOTFOUND, m->Name + " is write only");
      if (!args.empty()) return ReportError(DISP_E_BADPARAMCOUNT, m->Name + ": a get takes no arguments");
      TVariant r = m->Get();
      if (result) *result = std::move(r);
      return S_OK;
    }
    return ReportError(DISP_E_MEMBERNOTFOUND, m->Name + ": unsupported call");
  } catch (const EVariantError& e) {
    return ReportError(DISP_E_TYPEMISMATCH, e.what());
  } catch (const std::exception& e) {
    return ReportError(DISP_E_EXCEPTION, e.what());
  } catch (...) {
    return ReportError(DISP_E_EXCEPTION, "Unknown failure in " + m->Name);
  }
}

HRESULT InvokeByName(IDispatch* target, std::string_view name, uint16_t flags, const TDispArgs& args,
                     TVariant* result) {
  if (!target) return E_POINTER;
  std::vector<DISPID> ids;
  HRESULT hr = target->GetIDsOfNames({std::string(name)}, ids);
  if (FAILED(hr)) return ReportError(hr, "Unknown member " + std::string(name));
  return target->Invoke(ids[0], flags, args, result);
}

}  // namespace zyl::com
