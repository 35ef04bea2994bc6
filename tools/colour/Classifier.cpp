/*
 * Feeds numeric results of other tools in the checker to a taught model and publishes the outcome
 * as named results. DefineItems creates the model, so it has to come before the configuration,
 * command, dependency and run methods, which use it without a check. A run gathers one value and
 * one state per configured parameter, has the model classify them and copies the best class into
 * the result items. The feature text is built when a configuration is read, while the class and
 * distance lists are assembled on each run.
 */
#include "tools/colour/Classifier.h"

#include <stdexcept>

#include "checker/Checker.h"
#include "foundation/NamedValues.h"
#include "foundation/NumberFormat.h"
#include "foundation/OutsideInput.h"
#include "foundation/ZylCmd.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {

void TClassifier::DefineItems() {
  // The callback captures this and lets the model resolve a result name to a number itself. The
  // tool owns the model, so the captured pointer stays valid as long as the model lives.
  model_ = std::make_unique<TClassification>(
      [this](const void* sender, const std::string& name, double& value) { return GetParameterValue(sender, name, value); });
  AddFloatResult("Match", "Match", 0, "");
  AddTextResult("Class", "Class");
  AddFloatResult("Code", "Code", 0, "");
  AddTextResult("Reference", "Reference");
  AddFloatResult("Distance", "Distance", 1, "");
  AddFloatResult("Separation", "Separation", 1, "");
  AddFloatResult("Quality", "Quality", 0, "");
  AddTextResult("Classes", "Class[]");
  AddTextResult("Distance[]", "Distance[]");
  AddTextResult("Feature[]", "Feature[]");
}

bool TClassifier::GetParameterValue(const void*, const std::string& name, double& value) {
  // An empty name counts as not found without a lookup. On false, value is left as the caller set
  // it.
  TVectorItem* item = name.empty() ? nullptr : Checker().FindResultItem(name);
  if (!item) return false;
  value = item->Value();
  return true;
}

void TClassifier::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  model_->Setup.Clear();
  model_->Clear();
  // Section "T1" gives "T1.Classification" and an empty section gives plain "Classification".
  // WriteConfig builds the same name, so both must change together.
  model_->Load(store, section.empty() ? "Classification" : section + ".Classification");
  // Needs the loaded classes, so it has to follow Load. Execute publishes the finished string as
  // it stands.
  BuildFeatureText();
}

void TClassifier::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  model_->Save(store, section.empty() ? "Classification" : section + ".Classification");
}

// Commas separate values but follow every reference and class. Class A with reference r holding 1
// and 2.5 gives {'A':{'r':(1.00,2.50),},}, and a model without classes gives {}.
void TClassifier::BuildFeatureText() {
  std::string s = "{";
  for (int c = 0; c < model_->Count(); ++c) {
    const TClassificationClass* k = model_->GetClass(c);
    s += PyStringLiteral(k->Name) + ":{";
    for (int r = 0; r < k->Count(); ++r) {
      const TClassReference* ref = k->GetReference(r);
      s += PyStringLiteral(ref->Name) + ":(";
      for (size_t i = 0; i < ref->Values.size(); ++i) s += (i ? "," : "") + FormatNumber("%.2f", ref->Values[i]);
      s += "),";
    }
    s += "},";
  }
  featureText_ = s + "}";
}

bool TClassifier::Execute(void*) {
  bool pass = false;
  try {
    TClassificationSetup& setup = model_->Setup;
    const int n = setup.Count();
    // Both arrays run parallel to the parameters of the setup. Starting from 0.0 and psDisabled
    // means a disabled parameter can be skipped without losing its position.
    TAttributeArr values(static_cast<size_t>(n), 0.0);
    TParameterStateArr states(static_cast<size_t>(n), psDisabled);
    for (int i = 0; i < n; ++i) {
      const TClassificationParameter* p = setup.GetParameter(i);
      if (p->State == psDisabled) continue;
      TVectorItem* item = p->Parameter.empty() ? nullptr : Checker().FindResultItem(p->Parameter);
      if (!item) {
        // A missing result does not end the run: the slot keeps 0.0 and the state tells the model
        // that the value cannot be used.
        states[static_cast<size_t>(i)] = psError;
        continue;
      }
      values[static_cast<size_t>(i)] = item->Value();
      const TCustomCheckerTool* source = ToolOfItem(item);
      // The value is copied even if its tool has not executed or the item has no tool; psInvalid
      // then marks it.
      states[static_cast<size_t>(i)] = source && source->State() == toolstate::Executed ? psValid : psInvalid;
    }
    pass = model_->Classify(values, states);
    SetFloatValue("Quality", model_->Quality);
    // Without a best class, the six results in this block are not written by this run, whereas
    // Quality and the lists are.
    if (TClassificationClass* best = model_->GetBestClass()) {
      // Reference 0 stands for its class here and in the distance list below, so both rely on the
      // order in which Classify leaves the references.
      const TClassReference* ref = best->GetReference(0);
      SetFloatValue("Match", ref->State == 1 ? 1 : 0);
      SetStringValue("Class", best->Name);
      SetFloatValue("Code", best->Code);
      SetStringValue("Reference", ref->Name);
      SetFloatValue("Distance", model_->GetBestDistance());
      SetFloatValue("Separation", model_->GetSeparation());
    }
    std::string names, distances;
    for (int c = 0; c < model_->Count(); ++c) {
      const TClassificationClass* k = model_->GetClass(c);
      // Such a class has no reference 0 to read. Skipping it in both lists keeps names and
      // distances matched by position.
      if (k->Count() == 0) continue;
      // Each entry has at least its parentheses, so names is empty only before the first one.
      // Classes A and B at 1.5 and 3 give (('A'),('B')) and ((1.5),(3)).
      if (!names.empty()) names += ",", distances += ",";
      names += "(" + PyStringLiteral(k->Name) + ")";
      distances += "(" + FormatG15(k->GetReference(0)->Distance) + ")";
    }
    SetStringValue("Classes", "(" + names + ")");
    SetStringValue("Distance[]", "(" + distances + ")");
    SetStringValue("Feature[]", featureText_);
  } catch (const std::exception& e) {
    // An exception becomes a reported error and a failed run; results set before it are not reset
    // here.
    ReportError(std::string("EXCEPTION: ") + e.what());
    pass = false;
  }
  return pass;
}

// Adds to the base check the tools whose results serve as a classification parameter or are named
// in the text of a limit.
bool TClassifier::DependsOn(const TCustomCheckerTool* tool) const {
  if (TCustomCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  auto owns = [this, tool](const std::string& name) {
    // A text that names no result item finds nothing and so adds no dependency.
    TVectorItem* item = name.empty() ? nullptr : Checker().FindResultItem(name);
    return item && ToolOfItem(item) == tool;
  };
  const TClassificationSetup& setup = model_->Setup;
  for (int i = 0; i < setup.Count(); ++i)
    if (owns(setup.GetParameter(i)->Parameter)) return true;
  for (const TClassificationLimit* l : {&setup.MaxDistance, &setup.MinSeparation, &setup.MinQuality})
    if (owns(l->ValueText)) return true;
  return false;
}

void TClassifier::ModelChangedByCommand() {
  if (OnConfigFrameChanged) OnConfigFrameChanged();
}

// Returns true as soon as a command is handled. An unknown class, reference or object falls
// through to the base class instead of failing here.
bool TClassifier::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  auto namesOf = [](auto count, auto name) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) v.push_back(name(i));
    return QuotedNameTuple(v);
  };
  if (cmd.IsCommand("GET")) {
    if (cmd.ValueEquals("OBJECT", "CLASSNAMES")) {
      answer = namesOf(model_->Count(), [this](int i) { return model_->GetClass(i)->Name; });
      return true;
    }
    if (cmd.ValueEquals("OBJECT", "REFERENCENAMES"))
      if (TClassificationClass* c = model_->FindClass(cmd.GetValue("CLASS"))) {
        answer = namesOf(c->Count(), [c](int i) { return c->GetReference(i)->Name; });
        return true;
      }
  } else if (cmd.IsCommand("DELETE")) {
    if (cmd.ValueEquals("OBJECT", "REFERENCE") && cmd.HasKey("CLASS") && cmd.HasKey("NAME")) {
      if (TClassificationClass* c = model_->FindClass(cmd.GetValue("CLASS"))) {
        const int r = c->IndexOfReference(cmd.GetValue("NAME"));
        if (r >= 0) {
          c->DeleteReference(r);
          ModelChangedByCommand();
          return true;
        }
      }
    } else if (cmd.ValueEquals("OBJECT", "CLASS") && cmd.HasKey("NAME")) {
      const int c = model_->IndexOfClass(cmd.GetValue("NAME"));
      if (c >= 0) {
        model_->DeleteClass(c);
        ModelChangedByCommand();
        return true;
      }
    }
  } else if (cmd.IsCommand("DELETEALL")) {
    // Only a command without any key empties the whole model. One with keys but no CLASS deletes
    // nothing here, so a mistyped key cannot wipe all classes.
    if (cmd.GetCount() == 0) {
      model_->Clear();
      ModelChangedByCommand();
      return true;
    }
    if (cmd.HasKey("CLASS"))
      if (TClassificationClass* c = model_->FindClass(cmd.GetValue("CLASS"))) {
        c->Clear();
        ModelChangedByCommand();
        return true;
      }
  }
  return TCustomCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
