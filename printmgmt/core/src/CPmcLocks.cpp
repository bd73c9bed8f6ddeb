/*
 * Forwards two lock classes to their mutex members: one lets readers share while a writer is
 * alone, the other admits one thread. Each acquire needs its matching release by the same thread.
 */
#include "CPmcCriticalSection.h"
#include "CPmcReadWriteLock.h"

CPmcReadWriteLock::CPmcReadWriteLock() = default;
CPmcReadWriteLock::~CPmcReadWriteLock() = default;
void CPmcReadWriteLock::read_lock() { m_mutex.lock_shared(); }
void CPmcReadWriteLock::read_unlock() { m_mutex.unlock_shared(); }
void CPmcReadWriteLock::write_lock() { m_mutex.lock(); }
void CPmcReadWriteLock::write_unlock() { m_mutex.unlock(); }

CPmcCriticalSection::CPmcCriticalSection() = default;
CPmcCriticalSection::~CPmcCriticalSection() = default;
void CPmcCriticalSection::enter() { m_mutex.lock(); }
bool CPmcCriticalSection::try_enter() { return m_mutex.try_lock(); }
void CPmcCriticalSection::leave() { m_mutex.unlock(); }
