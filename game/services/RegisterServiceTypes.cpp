/*
 * Gives the service enums and behaviours the string names under which eng::data knows them. The
 * strings are literals, so renaming a C++ type leaves its registered name as it was; the two promo
 * operations are bound to their member functions the same way.
 */
#include "game/services/RegisterServiceTypes.h"

#include "engine/data/Reflect.h"
#include "game/services/GSF_CrossPromotion.h"
#include "game/services/LogEvents.h"

namespace game {

void RegisterServiceTypes() {
  namespace data = eng::data;
  data::RegisterEnum<Developers>("Developers",
                                 {"Tamblor", "Vessik", "Orrindel", "Quillow", "Zennet"});
  data::RegisterEnum<Promo>("Promo", {"Banner", "Frame"});

  data::Register<AnalyticsBridge>("AnalyticsBridge");
  data::Register<PushNotifications>("PushNotifications");
  data::Register<GSF_CrossPromotion>("GSF_CrossPromotion")
      .Operation("OpenPromoGame", &GSF_CrossPromotion::OpenPromoGame)
      .Operation("RepeatPromo", &GSF_CrossPromotion::RepeatPromo);
}

}  // namespace game
