#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class ProviderContainer;

// A named entry of the container. Providers are declared once, as globals, by the module that owns
// the object; the container keys what it holds by the provider's address.
class ProviderBase
{
public:
    explicit ProviderBase(const char* name) : m_name(name) { }
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    const char* name() const { return m_name; }

private:
    const char* m_name;
};

// Creates one object on first read and keeps it for the container's life.
template <typename T> class Provider : public ProviderBase
{
public:
    using Factory = std::function<std::unique_ptr<T>(ProviderContainer&)>;
    Provider(const char* name, Factory factory) : ProviderBase(name), m_factory(std::move(factory)) { }
    const Factory& factory() const { return m_factory; }

private:
    Factory m_factory;
};

// Holds one value that anyone may replace; listeners hear every change, synchronously and in order.
template <typename T> class StateProvider : public ProviderBase
{
public:
    StateProvider(const char* name, T initial) : ProviderBase(name), m_initial(std::move(initial)) { }
    const T& initial() const { return m_initial; }

private:
    T m_initial;
};

// The composition root: every repository and shared service is read from here, never constructed by screens.
class ProviderContainer
{
public:
    ProviderContainer() = default;
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;
    // Lets the work still running in the background end first (a few seconds at most): it uses the services.
    ~ProviderContainer();

    template <typename T> T& read(const Provider<T>& provider);

    // Runs `work` without waiting for it (a refresh after a reminder or a return); its failure is its own
    // business. The services it uses stay until it ends.
    void enArrierePlan(QCoro::Task<> work);

    // Tests (and only tests) replace how a provider is made, before its first read.
    template <typename T> void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory);

    template <typename T> const T& read(const StateProvider<T>& provider);
    template <typename T> void set(const StateProvider<T>& provider, T value);
    template <typename T> void update(const StateProvider<T>& provider, const std::function<T(const T&)>& change);

    // Calls `listener(previous, next)` at every later change, while `context` lives.
    template <typename T>
    void listen(const StateProvider<T>& provider, QObject* context,
        std::function<void(const T& previous, const T& next)> listener);

private:
    struct Held
    {
        std::shared_ptr<void> object;
    };
    template <typename T> struct State
    {
        T value;
        std::vector<std::pair<QPointer<QObject>, std::function<void(const T&, const T&)>>> listeners;
    };
    template <typename T> State<T>& stateOf(const StateProvider<T>& provider);

    std::unordered_map<const ProviderBase*, Held> m_objects;
    std::vector<const ProviderBase*> m_creationOrder;
    std::unordered_map<const ProviderBase*, std::shared_ptr<void>> m_overrides;
    std::unordered_map<const ProviderBase*, std::shared_ptr<void>> m_states;
    std::shared_ptr<int> m_enCours = std::make_shared<int>(0);
};

template <typename T> T& ProviderContainer::read(const Provider<T>& provider)
{
    if (auto it = m_objects.find(&provider); it != m_objects.end())
        return *static_cast<T*>(it->second.object.get());
    typename Provider<T>::Factory factory = provider.factory();
    if (auto it = m_overrides.find(&provider); it != m_overrides.end())
        factory = *static_cast<typename Provider<T>::Factory*>(it->second.get());
    std::unique_ptr<T> created = factory(*this);
    T* raw = created.get();
    m_objects[&provider]
        = Held { std::shared_ptr<void>(created.release(), [](void* p) { delete static_cast<T*>(p); }) };
    m_creationOrder.push_back(&provider);
    return *raw;
}

template <typename T>
void ProviderContainer::overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory)
{
    m_overrides[&provider] = std::make_shared<typename Provider<T>::Factory>(std::move(factory));
}

template <typename T> ProviderContainer::State<T>& ProviderContainer::stateOf(const StateProvider<T>& provider)
{
    auto it = m_states.find(&provider);
    if (it == m_states.end())
        it = m_states.emplace(&provider, std::make_shared<State<T>>(State<T> { provider.initial(), {} })).first;
    return *static_cast<State<T>*>(it->second.get());
}

template <typename T> const T& ProviderContainer::read(const StateProvider<T>& provider)
{
    return stateOf(provider).value;
}

template <typename T> void ProviderContainer::set(const StateProvider<T>& provider, T value)
{
    State<T>& state = stateOf(provider);
    if constexpr (std::equality_comparable<T>) {
        if (state.value == value)
            return;
    }
    const T previous = std::exchange(state.value, std::move(value));
    const T next = state.value;
    // Copy: a listener may add or drop listeners while being called.
    const auto listeners = state.listeners;
    for (const auto& [context, listener] : listeners) {
        if (context)
            listener(previous, next);
    }
    std::erase_if(state.listeners, [](const auto& entry) { return entry.first.isNull(); });
}

template <typename T>
void ProviderContainer::update(const StateProvider<T>& provider, const std::function<T(const T&)>& change)
{
    set(provider, change(read(provider)));
}

template <typename T>
void ProviderContainer::listen(
    const StateProvider<T>& provider, QObject* context, std::function<void(const T&, const T&)> listener)
{
    stateOf(provider).listeners.emplace_back(QPointer<QObject>(context), std::move(listener));
}
