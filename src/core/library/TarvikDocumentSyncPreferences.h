#pragma once

#include "src/core/library/TarvikSyncItem.h"

// The import sources of a document in their order. Adding a source replaces the list, so
// that observers of "items" see the change. Main thread.
class TarvikDocumentSyncPreferences : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentSyncPreferences>;
    using ItemList = QList<TarvikSyncItem::Ref>;
    using Info = std::optional<CodedDictionary>;

    // Local device (active), Garmin Connect, Suunto Movescount, Strava, Suunto App, Polar,
    // RunKeeper, Withings, Fitbit (each active exactly when info is given) and the user
    // folder. There is no MapMyFitness source by default: its info is ignored.
    static ItemList defaultItemsWithInfo(const Info& garminConnectInfo, const Info& suuntoMovescountInfo,
                                         const Info& stravaInfo, const Info& runKeeperInfo,
                                         const Info& mapmyfitnessInfo, const Info& withingsInfo,
                                         const Info& fitbitInfo, const Info& suuntoAppInfo, const Info& polarInfo);
    explicit TarvikDocumentSyncPreferences(ItemList items);
    // The default list without any info.
    TarvikDocumentSyncPreferences();

    const ItemList& items() const { return m_items; }
    TarvikSyncItem::Ref itemForType(int type) const;
    Info infoForType(int type) const;
    // Nothing when the list has no source of that kind.
    void setInfoForType(const Info& info, int type);
    // A new inactive source without info at the index (appended beyond the end), unless
    // the kind is listed already.
    void addItemsWithType(int type, qsizetype index);
    // Adds the sources that later versions introduced: Suunto App and Polar after the
    // first four sources.
    void upgradeMissingItems();

    // Hands every source (and every later one) the document's secrets.
    void attachSecrets(std::shared_ptr<const DocumentSecrets> secrets);

    // Archive class "TarvikDocumentSyncPreferences", plain keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentSyncPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    ItemList m_items;
    std::shared_ptr<const DocumentSecrets> m_secrets;
};
