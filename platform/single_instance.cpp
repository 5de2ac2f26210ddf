#include "platform/single_instance.h"

#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orvid::platform {

namespace {

// Asks the running instance to come forward.
constexpr char kActivateRequest[] = "activate\n";
// A starting first instance may hold the lock a moment before it listens: the second one retries.
constexpr int kConnectAttempts = 20;
constexpr int kConnectWaitMs = 100;
constexpr qint64 kMaxRequestBytes = 256;

QString fileSafe(const QString& name)
{
    QString out;
    for (QChar c : name.toLower())
        out += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'-');
    return out.isEmpty() ? QStringLiteral("orvid-sync") : out;
}

// A folder only this user can enter: created with mode 0700 when missing, and used only when it is a
// real folder (not a link) owned by the user that nobody else may write or enter.
bool PrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return false;
    const bool own = S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
    if (!own)
        trace(QStringLiteral("single instance: %1 is not a private folder of this user").arg(path));
    return own;
}

} // namespace

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    const QString inTemp = QDir(QDir::tempPath()).filePath(QStringLiteral("orvid-sync-%1").arg(::getuid()));
    if (PrivateFolder(inTemp))
        return inTemp;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        const QString inCache = QDir(cache).filePath(QStringLiteral("orvid-sync"));
        if (PrivateFolder(inCache))
            return inCache;
    }
    return inTemp; // unusable: the lock cannot be created and the program goes on alone
}

SingleInstance::SingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? defaultFolder() : folder)
{
    baseName_ = fileSafe(name);
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockPath() const
{
    return QDir(folder_).filePath(baseName_ + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const
{
    return QDir(folder_).filePath(baseName_ + QStringLiteral(".socket"));
}

SingleInstance::Result SingleInstance::acquireOrSignal()
{
    if (server_)
        return Result::First;
    lock_ = std::make_unique<QLockFile>(lockPath());
    lock_->setStaleLockTime(0); // a lock is stale only when its owner process is gone
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            lock_.reset();
            for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
                QLocalSocket socket;
                socket.connectToServer(socketPath());
                if (socket.waitForConnected(kConnectWaitMs)) {
                    socket.write(kActivateRequest);
                    socket.waitForBytesWritten(1000);
                    socket.disconnectFromServer();
                    if (socket.state() != QLocalSocket::UnconnectedState)
                        socket.waitForDisconnected(1000);
                    return Result::AlreadyRunning;
                }
                QThread::msleep(kConnectWaitMs);
            }
            qint64 pid = 0;
            QString host, application;
            QLockFile(lockPath()).getLockInfo(&pid, &host, &application);
            problem_ = QStringLiteral("the lock %1 is held by process %2 (%3), which does not answer on %4")
                           .arg(lockPath())
                           .arg(pid)
                           .arg(application.isEmpty() ? QStringLiteral("?") : application, socketPath());
            trace(QStringLiteral("single instance: ") + problem_);
            return Result::Unreachable;
        }
        trace(QStringLiteral("single instance: lock %1 can't be created; going on as the first instance")
                  .arg(lockPath()));
        lock_.reset();
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath()); // a socket file left by a crashed instance
    if (!server_->listen(socketPath()))
        trace(QStringLiteral("single instance: can't listen on %1: %2")
                  .arg(socketPath(), server_->errorString()));
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return Result::First;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A line from a later start asks us to come forward; what it says is not looked at.
            if (socket->canReadLine()) {
                socket->readAll();
                emit activationRequested();
            } else if (socket->bytesAvailable() > kMaxRequestBytes) {
                socket->abort();
            }
        });
    }
}

void SingleInstance::release()
{
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
}

} // namespace orvid::platform
