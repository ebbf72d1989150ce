#include "app/history/WalCheckpointer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace hushnow {

WalCheckpointer::~WalCheckpointer() { wait(); }

void WalCheckpointer::request(const QString& path) {
    if (running_.load(std::memory_order_acquire)) return;
    wait();  // the finished thread of the previous checkpoint
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this, path] {
        // A connection of this thread's own: Qt's connections belong to the
        // thread that made them.
        const QString name =
            QStringLiteral("hushnow-history-checkpoint-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query(db);
                done = query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                query.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        if (done) completed_.fetch_add(1, std::memory_order_acq_rel);
        running_.store(false, std::memory_order_release);
    });
}

void WalCheckpointer::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace hushnow
