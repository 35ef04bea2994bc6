// The configuration frames of the base line tools of the edge tool family: the edge finder,
// the line edge finder, the line edge caliper and the line edge faults tool.
#pragma once

#include "tools/edge/ui/EdgeFamilyConfig.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace zyl {

class TEdgeFinderToolConfig : public TEdgeFamilyConfig {
  Q_OBJECT

 public:
  explicit TEdgeFinderToolConfig(QWidget* parent = nullptr);
  QLineEdit *eThreshold, *eSeparation, *eCoverage;
  QComboBox* cbMode;

 protected:
  void LoadOwn(TCustomCheckerTool& tool) override;
  void StoreOwn(TCustomCheckerTool& tool) override;
};

// The fit settings of the line edge tools: fit tolerance with its unit, goodness and risk.
class TLineFitConfig : public TEdgeFamilyConfig {
  Q_OBJECT

 public:
  using TEdgeFamilyConfig::TEdgeFamilyConfig;
  QComboBox *cbMode = nullptr, *cbPolarity = nullptr;
  QLineEdit *eThreshold = nullptr, *eFitTolerance = nullptr, *eGoodPoints = nullptr, *eRisk = nullptr;
  QRadioButton *rbRef = nullptr, *rbPix = nullptr;

 protected:
  // "Search parameters" on the Advanced page: the mode items, then the fit settings of the
  // tool class T with the unit captions.
  template <class T>
  QGroupBox* SearchParameters(const QStringList& modes, const QString& refCaption) {
    QGroupBox* g = Group(advRight_, "gbSearchParameters", "Search parameters");
    cbMode = Combo(g, "cbMode", "Search mode", modes);
    eFitTolerance = Number(g, "eFitTolerance", "Fit tolerance", Get(&T::FitTolerance), Set(&T::FitTolerance));
    RadioPair(g, "", rbRef, "rbRef", refCaption, rbPix, "rbPix", "Pixels");
    eGoodPoints = Integer(g, "eGoodPoints", "Goodness (points)", Get(&T::GoodPoints), Set(&T::GoodPoints));
    eRisk = Number(g, "eRisk", "Risk (PPM)", Get(&T::Risk), Set(&T::Risk), 10, 1e6);
    inPixels_ = [](TCustomCheckerTool& t) -> bool& { return static_cast<T&>(t).ToleranceInPixels; };
    return g;
  }
  std::function<bool&(TCustomCheckerTool&)> inPixels_;
  void LoadOwn(TCustomCheckerTool& tool) override;
  void StoreOwn(TCustomCheckerTool& tool) override;
};

class TLineEdgeFinderToolConfig : public TLineFitConfig {
  Q_OBJECT

 public:
  explicit TLineEdgeFinderToolConfig(QWidget* parent = nullptr);

 protected:
  void LoadOwn(TCustomCheckerTool& tool) override;
  void StoreOwn(TCustomCheckerTool& tool) override;
};

class TLineEdgeCaliperToolConfig : public TLineFitConfig {
  Q_OBJECT

 public:
  explicit TLineEdgeCaliperToolConfig(QWidget* parent = nullptr);

 protected:
  void LoadOwn(TCustomCheckerTool& tool) override;
  void StoreOwn(TCustomCheckerTool& tool) override;
};

class TLineEdgeFaultsToolConfig : public TLineFitConfig {
  Q_OBJECT

 public:
  explicit TLineEdgeFaultsToolConfig(QWidget* parent = nullptr);
  QCheckBox* cbActive[4];
  QRadioButton *rbClose, *rbFirst;
  QCheckBox* cbDoInterpolate;

 protected:
  void LoadOwn(TCustomCheckerTool& tool) override;
  void StoreOwn(TCustomCheckerTool& tool) override;
};

}  // namespace zyl
