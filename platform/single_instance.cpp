#include "platform/single_instance.h"

#include "platform/trace.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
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

QString defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? defaultFolder() : folder)
{
    baseName_ = fileSafe(name);
    // The temporary folder is shared by all users: keep their instances apart.
    if (folder.isEmpty() && folder_ == QDir::tempPath())
        baseName_ += QStringLiteral("-%1").arg(::getuid());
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
            trace("single instance: another instance holds the lock but does not answer");
            return Result::AlreadyRunning;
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
